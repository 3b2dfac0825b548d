#include "track/Rotator.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <bit>
#include <cstdint>

namespace Utilities {

namespace {
// Bit for bit, so a signed zero or a NaN never reuses a rotation made from another value.
bool SameBits(Vec3 a, Vec3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
} // namespace

void Rotator::OnEnable() {
    _canRotate = true;
}

void Rotator::OnDisable() {
    _canRotate = false;
}

void Rotator::Update() {
    if (!_canRotate) return;
    Vec3 turn = rotationVector * (rotationSpeed * world().time().deltaTime);
    if (!hasTurn_ || !SameBits(turn, lastTurn_)) {
        lastTurn_ = turn;
        turnRotation_ = Quat::Euler(turn);
        hasTurn_ = true;
    }
    // As Transform::Rotate does, with the conversion reused.
    Engine::Transform& t = transform();
    t.SetLocalRotation(t.localRotation() * turnRotation_);
}

} // namespace Utilities
