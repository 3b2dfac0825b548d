/*
 * Holds a colour as four floats, opaque white by default, and blends two of them channel by
 * channel without clamping t or the result.
 */
#pragma once

// Four-channel colour, each channel in 0..1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;

    [[nodiscard]] static constexpr Rgba Lerp(Rgba x, Rgba y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};
