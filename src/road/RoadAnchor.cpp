#include "road/RoadAnchor.h"

#include "platform/core/Object.h"
#include "platform/spline/SplinePath.h"

#include <cstdint>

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
    const Engine::SplinePath& path = *road;
    // Between physics steps neither the road nor the racer moves: the surface found last holds.
    if (!found_ || path.rebuildCount() != foundRebuild_ || FloatBits(z) != foundZ_) {
        Vec3 tail = path.PositionAt(0), front = path.PositionAt(1);
        overRoad_ = z >= tail.z && z <= front.z;
        surface_ = SurfaceBetween(path, tail, front, z);
        found_ = true;
        foundRebuild_ = path.rebuildCount();
        foundZ_ = FloatBits(z);
    }
    transform().SetPosition(surface_);
}

Vec3 RoadAnchor::SurfaceAt(const Engine::SplinePath& path, float z) {
    return SurfaceBetween(path, path.PositionAt(0), path.PositionAt(1), z);
}

Vec3 RoadAnchor::SurfaceBetween(const Engine::SplinePath& path, Vec3 tail, Vec3 front, float z) {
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
