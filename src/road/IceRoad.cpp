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

void IceRoad::ShiftWindow(std::vector<Engine::SplinePoint>& points) {
    for (size_t i = 0; i + 1 < points.size(); ++i)
        points[i].position = points[i + 1].position;
}

float IceRoad::DraggedSpacing(float pathplacementDistance, float axis) {
    float divisor = axis > 0 ? 150.0f : 100.0f;
    return std::clamp(pathplacementDistance - axis / divisor, kMinSpacing, kMaxSpacing);
}

Vec3 IceRoad::AdvanceFront(std::vector<Engine::SplinePoint>& points, float offset, float spacing) {
    Vec3& front = points.back().position;
    front = {front.x, std::clamp(front.y + offset, kMinHeight, kMaxHeight), front.z + spacing};
    return front;
}

bool IceRoad::IcicleDue(int& spawnCounter, int& nextSpawnInterval) {
    if (spawnCounter != nextSpawnInterval) return false;
    spawnCounter = 0;
    nextSpawnInterval = RandomInt(6, 10);
    return true;
}
