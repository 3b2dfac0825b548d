#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "platform/sequence/Tween.h"

namespace Utilities {

// Makes an interface element pulse: 2.3 s after it is enabled its scale springs to 1.2 and back,
// one second a leg, 200 legs. Disabling it stops the pulse and puts the scale back.
class ScaleUp : public Engine::Component {
public:
    static constexpr Vec3 ScaleUpScale{1.2f, 1.2f, 1.2f};

    void OnEnable() override;
    void OnDisable() override;

    void StartTween();

private:
    Engine::Tween _scaleTween;
};

} // namespace Utilities
