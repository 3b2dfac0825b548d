#include "track/Rotator.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace Utilities {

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
