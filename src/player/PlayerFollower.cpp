/*
 * Copies the followed object's position onto this one, in Update when smoothing and in LateUpdate
 * when not, so smoothFollow decides which of the two moves it.
 */
#include "player/PlayerFollower.h"

#include "platform/core/DampTowards.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Utilities {

void PlayerFollower::Start() {
    // Needs a parent whose first child is the target, so this object must not be child 0 itself.
    _playerTransform = transform().parent()->GetChild(0)->object().weak();
}

void PlayerFollower::Update() {
    if (!smoothFollow) return;
    Vec3 target = _playerTransform->transform().position();
    transform().SetPosition(DampTowards(transform().position(), target, _velocity, smoothTime, _maxSpeed,
                                        world().time().deltaTime));
}

void PlayerFollower::LateUpdate() {
    if (smoothFollow) return;
    transform().SetPosition(_playerTransform->transform().position());
}

} // namespace Utilities
