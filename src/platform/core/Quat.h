#pragma once

#include "platform/core/Vec3.h"

#include <cmath>

// Unit rotation quaternion. Euler angles are degrees, applied z first, then x, then y; a positive
// rotation about x turns +z towards -y.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {}; }
    [[nodiscard]] static Quat Euler(Vec3 degrees);
    [[nodiscard]] static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    [[nodiscard]] static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation whose forward (+z) is `forward` and whose up leans towards `up`.
    [[nodiscard]] static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    [[nodiscard]] static Quat Slerp(Quat a, Quat b, float t);
    [[nodiscard]] static Quat Nlerp(Quat a, Quat b, float t);
    [[nodiscard]] static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
    [[nodiscard]] static float Angle(Quat a, Quat b);
    [[nodiscard]] static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Each angle in [0, 360).
    [[nodiscard]] Vec3 EulerAngles() const;
    [[nodiscard]] Quat Inverse() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Quat Normalized() const {
        float len = std::sqrt(x * x + y * y + z * z + w * w);
        if (len < 1e-8f) return Identity();
        return {x / len, y / len, z / len, w / len};
    }

    // Inline: every world pose read multiplies down the parent chain. Each sum runs in the order
    // the first version had, so results are the same to the bit.
    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 uv{y * v.z - v.y * z, z * v.x - v.z * x, x * v.y - v.x * y};
        Vec3 uuv{y * uv.z - uv.y * z, z * uv.x - uv.z * x, x * uv.y - uv.x * y};
        return {v.x + (uv.x * w + uuv.x) * 2.0f, v.y + (uv.y * w + uuv.y) * 2.0f,
                v.z + (uv.z * w + uuv.z) * 2.0f};
    }
    bool operator==(const Quat&) const = default;
};

[[nodiscard]] inline bool SameBits(Quat a, Quat b) {
    return FloatBits(a.x) == FloatBits(b.x) && FloatBits(a.y) == FloatBits(b.y) &&
           FloatBits(a.z) == FloatBits(b.z) && FloatBits(a.w) == FloatBits(b.w);
}

// Quat::Euler for one caller whose angles mostly repeat from one call to the next (a pose holds
// some axes still, or all of them): the turn about each axis is kept and made again only when its
// angle changes, and the whole when any does. The result is Euler's to the bit.
class EulerMemo {
public:
    Quat operator()(Vec3 degrees);
    void Forget() { known_ = false; }

private:
    Vec3 degrees_;
    Quat about_[3]; // about x, y, z
    Quat whole_;
    bool known_ = false;
};
