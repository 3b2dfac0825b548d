#include "road/RoadAnchor.h"

#include "platform/core/Object.h"
#include "platform/spline/SplinePath.h"

namespace {
// Halvings of the path's parameter: far finer than a millimetre on any road the game builds.
constexpr int kSearchSteps = 24;
} // namespace

void RoadAnchor::Start() {
    road = Engine::WeakRef(transform().parent()->object().GetComponent<Engine::SplinePath>());
}

void RoadAnchor::Update() {
    if (!racer) return;
    float z = racer->transform().position().z;
    overRoad_ = z >= road->Sample(0).position.z && z <= road->Sample(1).position.z;
    transform().SetPosition(SurfaceAt(*road, z));
}

Vec3 RoadAnchor::SurfaceAt(const Engine::SplinePath& path, float z) {
    Vec3 tail = path.Sample(0).position, front = path.Sample(1).position;
    if (z <= tail.z) return {tail.x, tail.y, z};
    if (z >= front.z) return {front.x, front.y, z};
    float behind = 0, ahead = 1;
    for (int i = 0; i < kSearchSteps; ++i) {
        float middle = (behind + ahead) * 0.5f;
        if (path.Sample(middle).position.z < z)
            behind = middle;
        else
            ahead = middle;
    }
    Vec3 p = path.Sample((behind + ahead) * 0.5f).position;
    return {p.x, p.y, z};
}
