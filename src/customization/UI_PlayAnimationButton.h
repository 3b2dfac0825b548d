#pragma once

#include "platform/core/Component.h"

// Plays the character's preview animation. Buttons get their handlers in code, so it binds
// itself to the button on its object when it starts.
class UI_PlayAnimationButton : public Engine::Component {
public:
    void Start() override;

    void PlayAnimation();
};
