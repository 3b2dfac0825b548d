/*
 * Passes jump, move, speed and shutdown calls on to the Animator beside it, which Start must have
 * looked up before the first such call.
 */
#include "opponent/OpponentAnimation.h"

#include "platform/core/Object.h"

void OpponentAnimation::Start() {
    anim = Engine::WeakRef(object().GetComponent<Engine::Animator>());
}

void OpponentAnimation::Jump(bool b) {
    anim->SetBool(jumpHash, b);
}

void OpponentAnimation::Move(bool b) {
    anim->SetBool(moveHash, b);
}

void OpponentAnimation::OnSpeedChange(float target) {
    anim->speed = target * kPlaybackPerSpacing;
}

void OpponentAnimation::DisableAnimator() {
    anim->SetEnabled(false);
}
