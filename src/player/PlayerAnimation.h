#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Weak.h"

// Drives the skater's animator for the player controller: the jump and move flags, a playback
// speed that follows the road's speed signal (4 times the spacing, airborne or not), and the
// stride sound, which the skating clip asks for through its "PlaySkateSfx" event.
class PlayerAnimation : public Engine::Component {
public:
    static constexpr float kPlaybackPerSpacing = 4;

    Engine::Weak<Engine::Animator> anim;
    int jumpHash = Engine::Animator::StringToHash("isJumping");
    int moveHash = Engine::Animator::StringToHash("isMoving");
    int skatingIndexHash = Engine::Animator::StringToHash("skatingIndex"); // not used
    float skatingChangeTimer = 0;                                          // not used
    bool _levelEnded = false;

    void Start() override;

    void Jump(bool b);
    void Move(bool b);
    void DisableAnimator();
    void PlaySkateSfx();

    void ONLevelEnd(bool isSuccess);
    void OnSpeedChange(float target);
};
