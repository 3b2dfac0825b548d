#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Weak.h"

// Drives the opponent skater's animator for its controller: the jump and move flags, and a
// playback speed of 4 times the road's spacing. Content: an Animator on this object whose
// controller has the bools "isJumping" and "isMoving".
class OpponentAnimation : public Engine::Component {
public:
    static constexpr float kPlaybackPerSpacing = 4;

    void Start() override;

    void Jump(bool b);
    void Move(bool b);
    void OnSpeedChange(float target);
    void DisableAnimator();

private:
    Engine::Weak<Engine::Animator> anim;
    int jumpHash = Engine::Animator::StringToHash("isJumping");
    int moveHash = Engine::Animator::StringToHash("isMoving");
    int skatingIndexHash = Engine::Animator::StringToHash("skatingIndex"); // not used
    float skatingChangeTimer = 0;                                          // not used
};
