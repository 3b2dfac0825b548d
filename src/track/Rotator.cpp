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
        Settle();
        lastTurn_ = turn;
        turnRotation_ = Quat::Euler(turn);
        hasTurn_ = true;
    }
    // Only a renderer looks at a spinner: while nothing draws the world its turns are counted,
    // and applied in order once something does, as if they had been applied all along.
    ++waitingTurns_;
    if (world().meshesRead()) Settle();
}

void Rotator::Settle() {
    if (waitingTurns_ == 0) return;
    // As Transform::Rotate does, with the conversion reused.
    Engine::Transform& t = transform();
    Quat rotation = t.localRotation();
    for (; waitingTurns_ > 1; --waitingTurns_)
        rotation = (rotation * turnRotation_).Normalized();
    waitingTurns_ = 0;
    t.SetLocalRotation(rotation * turnRotation_); // which normalises the last
}

} // namespace Utilities
