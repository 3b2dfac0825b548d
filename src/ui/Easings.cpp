/*
 * Evaluates each curve in closed form from its arguments. The time-based ones divide by `d`, so it
 * must not be zero.
 */
#include "ui/Easings.h"

#include <cmath>

namespace {
// The second constant must stay one above the first: only then do the back curves below meet their
// start and end values exactly.
constexpr float kBack = 1.70158f;
constexpr float kBackPlusOne = 2.70158f;
} // namespace

// Half the time covers three quarters of the change: u = 0.5 gives 0.75.
float Easings::QuadEaseOut(float t, float b, float c, float d) {
    float u = t / d;
    return b - (u * c) * (u - 2.0f);
}

// From 0 to 1 with overshoot 1, val 0.5 already gives about 1.088, past the end before settling
// back.
float Easings::easeOutBack(float start, float end, float val, float overshoot) {
    float k = kBack * overshoot;
    float u = val - 1.0f;
    return (end - start) * (u * u * (k + u * (k + 1.0f)) + 1.0f) + start;
}

// Two parabolas that meet at half time and half the change. A quarter of the time gives 0.125 of
// the change, three quarters gives 0.875.
float Easings::QuadEaseInOut(float t, float b, float c, float d) {
    float u = t / (d * 0.5f);
    if (u < 1.0f) return u * (c * 0.5f * u) + b;
    float v = u - 1.0f;
    return (c * -0.5f) * (v * (v - 2.0f) - 1.0f) + b;
}

float Easings::QuadEaseIn(float t, float b, float c, float d) {
    float u = t / d;
    return u * (u * c) + b;
}

float Easings::ExpoEaseOut(float t, float b, float c, float d) {
    // Exact at the end: the formula alone stops 2^-10 short.
    if (t == d) return c + b;
    return (1.0f - std::pow(2.0f, -10.0f * t / d)) * c + b;
}

float Easings::ExpoEaseIn(float t, float b, float c, float d) {
    // Exact at the start, where the formula would already add c times 2^-10.
    if (t == 0.0f) return b;
    return std::pow(2.0f, (t / d - 1.0f) * 10.0f) * c + b;
}

float Easings::BackEaseOut(float t, float b, float c, float d) {
    float u = t / d - 1.0f;
    return (u * u * (kBackPlusOne * u + kBack) + 1.0f) * c + b;
}

// Moves away from the target first: the last factor is negative until t / d passes about 0.63.
float Easings::BackEaseIn(float t, float b, float c, float d) {
    float u = t / d;
    return u * (u * c) * (kBackPlusOne * u - kBack) + b;
}

float Easings::EaseOutBack(float x, float s) {
    float u = x - 1.0f;
    float k = kBack * s;
    return k * (u * u) + (std::pow(u, 3.0f) * (k + 1.0f) + 1.0f);
}

float Easings::easeOutBounce(float start, float end, float val) {
    // Four parabolas of the same curvature, each touching 1 at its ends and lower each bounce.
    constexpr float kCurve = 7.5625f;
    float change = end - start;
    float shape;
    if (val < 1.0f / 2.75f) {
        shape = kCurve * val * val;
    } else if (val < 2.0f / 2.75f) {
        // Centres the parabola on its low point. The gaps below 1 there shrink fourfold per
        // bounce: 1/4, 1/16, 1/64.
        float u = val - 1.5f / 2.75f;
        shape = kCurve * u * u + 0.75f;
    } else if (val < 2.5f / 2.75f) {
        float u = val - 2.25f / 2.75f;
        shape = kCurve * u * u + 0.9375f;
    } else {
        float u = val - 2.625f / 2.75f;
        shape = kCurve * u * u + 0.984375f;
    }
    return change * shape + start;
}
