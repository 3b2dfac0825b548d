#pragma once

#include <cstdint>

namespace Engine {

// Easing curves of the tween package. Each maps the linear progress t in [0, 1] of a leg to the
// eased progress; every curve gives exactly 0 at t = 0 and exactly 1 at t = 1. Back and elastic
// curves leave [0, 1] in between (overshoot), which the tweens apply unclamped.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Pure and allocation-free; t outside [0, 1] is clamped.
[[nodiscard]] float Evaluate(Ease ease, float t);

} // namespace Engine
