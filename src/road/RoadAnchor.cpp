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
    overRoad_ = z >= road->PositionAt(0).z && z <= road->PositionAt(1).z;
    transform().SetPosition(SurfaceAt(*road, z));
}

Vec3 RoadAnchor::SurfaceAt(const Engine::SplinePath& path, float z) {
    Vec3 tail = path.PositionAt(0), front = path.PositionAt(1);
    if (z <= tail.z) return {tail.x, tail.y, z};
    if (z >= front.z) return {front.x, front.y, z};
    float behind = 0, ahead = 1;
    for (int i = 0; i < kSearchSteps; ++i) {
        float middle = (behind + ahead) * 0.5f;
        if (path.PositionAt(middle).z < z)
            behind = middle;
        else
            ahead = middle;
    }
    Vec3 p = path.PositionAt((behind + ahead) * 0.5f);
    return {p.x, p.y, z};
}
