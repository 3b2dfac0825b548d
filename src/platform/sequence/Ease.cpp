/*
 * Turns the linear progress of a leg into eased progress with a closed formula per curve, keeping
 * no state. Evaluate settles the ends first, so the formulas only see t strictly between 0 and 1.
 * The power and bounce curves get their other forms by mirroring: an out curve is 1 - in(1 - t),
 * and an in-out curve plays the two forms one after the other at half size.
 */
#include "platform/sequence/Ease.h"

#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Overshoot of the back curves: about 10% past the target.
constexpr float kBack = 1.70158f;
// The in-out curve halves the height of each half, and its overshoot with it. This larger constant
// overshoots by about 20%, which halves back to the 10% of the plain back curves.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness that meet at height 1. As n is d squared, the first reaches
// 7.5625 / 7.5625 = 1 at t = 1 / d; the second bottoms out at 0.75 and is back at 0.25 + 0.75 = 1
// half a unit of 1 / d to either side. Changing one constant alone opens a gap between the arcs.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Power(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

float OutPower(float t, int n) {
    return 1 - Power(1 - t, n);
}

// With n = 2, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; the halves
// meet at 0.5.
float InOutPower(float t, int n) {
    return t < 0.5f ? Power(2 * t, n) / 2 : 1 - Power(2 - 2 * t, n) / 2;
}

} // namespace

// A NaN t fails the first comparison and so gives 0 instead of spreading into positions.
float Evaluate(Ease ease, float t) {
    // The endpoints are exact, so a finished leg lands on its target whatever the curve.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return (1 - std::cos(t * kPi)) / 2;
    case Ease::InQuad:
        return Power(t, 2);
    case Ease::OutQuad:
        return OutPower(t, 2);
    case Ease::InOutQuad:
        return InOutPower(t, 2);
    case Ease::InCubic:
        return Power(t, 3);
    case Ease::OutCubic:
        return OutPower(t, 3);
    case Ease::InOutCubic:
        return InOutPower(t, 3);
    case Ease::InQuart:
        return Power(t, 4);
    case Ease::OutQuart:
        return OutPower(t, 4);
    case Ease::InOutQuart:
        return InOutPower(t, 4);
    case Ease::InQuint:
        return Power(t, 5);
    case Ease::OutQuint:
        return OutPower(t, 5);
    case Ease::InOutQuint:
        return InOutPower(t, 5);
    case Ease::InExpo:
        // The formula itself starts at 2^-10, about 0.001; the early return above is what makes
        // the start exactly 0.
        return std::exp2(10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
    case Ease::InBack:
        // Dips below 0 first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
        return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::InOutBack: {
        float u = 2 * t;
        if (u < 1) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
        // Moves the second half to -1..0, where the out form applies; both halves give 0.5 at the
        // middle.
        u -= 2;
        return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
    }
    case Ease::InElastic:
        // A period of 0.3 of the leg, decaying by 2^-10 over it.
        return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
        return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
        // One swing takes 4.5 / 20 = 0.225 of the leg. The phase of 11.125 puts the sine at -1 at
        // t = 0.5, so both halves meet at 0.5.
        constexpr float w = 2 * kPi / 4.5f;
        return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * w)) / 2
                        : std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * w) / 2 + 1;
    }
    case Ease::InBounce:
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that names no curve, which then runs linearly.
    return t;
}

} // namespace Engine
