/*
 * Holds the arithmetic of a growing road and no state of its own; callers pass their fields by
 * reference. Relax works on elapsed time, while the other functions make up one growing step.
 */
#include "road/IceRoad.h"

#include "platform/core/DampTowards.h"
#include "platform/core/Random.h"
#include "platform/spline/SplinePath.h"

#include <algorithm>
#include <limits>

namespace {
constexpr float kUnbounded = std::numeric_limits<float>::infinity();
}

void IceRoad::Relax(float& verticalOffset, float& refY, float& pathplacementDistance, float& refDistance,
                    bool onSpeedBoost, float restSpacing, float deltaTime) {
    verticalOffset = DampTowards(verticalOffset, 0, refY, kSmoothTime, kUnbounded, deltaTime);
    if (!onSpeedBoost)
        pathplacementDistance =
            DampTowards(pathplacementDistance, restSpacing, refDistance, kSmoothTime, kUnbounded, deltaTime);
}

float IceRoad::DraggedSpacing(float pathplacementDistance, float axis) {
    // From 0.4, an axis of 3 gives 0.4 - 3/150 = 0.38, and an axis of -3 gives 0.4 + 3/100 = 0.43.
    float divisor = axis > 0 ? 150.0f : 100.0f;
    return std::clamp(pathplacementDistance - axis / divisor, kMinSpacing, kMaxSpacing);
}

Vec3 IceRoad::AdvancedFront(Vec3 front, float offset, float spacing) {
    return {front.x, std::clamp(front.y + offset, kMinHeight, kMaxHeight), front.z + spacing};
}

Vec3 IceRoad::MoveWindowOn(Engine::SplinePath& path, float offset, float spacing) {
    int last = path.pointCount() - 1;
    // A path without points has no front to move, and the caller gets the origin.
    if (last < 0) return Vec3::Zero();
    path.ShiftPoints();
    Vec3 front = AdvancedFront(path.GetPointWorld(last), offset, spacing);
    path.SetPointWorld(last, front);
    return front;
}

bool IceRoad::IcicleDue(int& spawnCounter, int& nextSpawnInterval) {
    // Tests for equality, so the caller must raise the count by one per step and ask each time; a
    // skipped match would not come round again.
    if (spawnCounter != nextSpawnInterval) return false;
    spawnCounter = 0;
    nextSpawnInterval = RandomInt(6, 10);
    return true;
}
