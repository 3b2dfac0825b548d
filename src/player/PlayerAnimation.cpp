/*
 * Passes the player controller's calls and the speed signal on to the Animator on the same object.
 * Start has to run first, since it finds the animator that the flag and speed methods write to.
 */
#include "player/PlayerAnimation.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/core/Object.h"

void PlayerAnimation::Start() {
    anim = Engine::WeakRef(object().GetComponent<Engine::Animator>());
    anim->AddEventReceiver("PlaySkateSfx", this, &PlayerAnimation::PlaySkateSfx);
    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.ONLevelEnd.Subscribe(this, &PlayerAnimation::ONLevelEnd);
    bus.OnSpeedChange.Subscribe(this, &PlayerAnimation::OnSpeedChange);
}

void PlayerAnimation::Jump(bool b) {
    anim->SetBool(jumpHash, b);
}

void PlayerAnimation::Move(bool b) {
    anim->SetBool(moveHash, b);
}

void PlayerAnimation::DisableAnimator() {
    anim->SetEnabled(false);
}

void PlayerAnimation::PlaySkateSfx() {
    if (_levelEnded) return;
    Managers::AudioManager::Instance().PlayIceSkateSfx();
}

void PlayerAnimation::ONLevelEnd(bool) {
    // Set on success and failure alike and not cleared here, so later stride events stay silent.
    _levelEnded = true;
}

void PlayerAnimation::OnSpeedChange(float target) {
    // A target of 0.25 plays at speed 1, and 0.5 at speed 2.
    anim->speed = target * kPlaybackPerSpacing;
}
