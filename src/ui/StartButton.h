#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "platform/sequence/Tween.h"

namespace Utilities {

// A pulsing button that starts the level instead of the first tap on the play area: its click
// raises ONLevelStart once and hides the button. Needs a button on its object.
class StartButton : public Engine::Component {
public:
    Vec3 _scaleFactor{1.1f, 1.1f, 1.1f}; // the scale the pulse reaches
    Vec3 _defaultScale{1, 1, 1};
    Engine::Tween _scaleTween;

    void Start() override;

    void StartGame();
};

} // namespace Utilities
