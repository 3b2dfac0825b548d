/*
 * Builds, blends, compares and takes apart rotations, leaving much of the arithmetic to glm behind
 * conversions to and from its quaternion type. Angles come in and go out in degrees and become
 * radians only for the trigonometry. Euler turns are multiplied in one fixed order, which both the
 * memo and the extraction back to angles depend on.
 */
#include "platform/core/Quat.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace {

glm::quat ToGlm(Quat q) {
    // glm's constructor takes w first, while Quat keeps it last.
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quat FromGlm(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
constexpr float kRadians = 3.14159265358979f / 180.0f;
constexpr float kDegrees = 180.0f / 3.14159265358979f;

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle such as -0.000001 rounds to exactly 360 in the addition above, so it
    // is brought back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// glm::angleAxis to the bit. Most turns of a pose are about one or two axes: a zero angle's sine
// is that zero, sign and all, and its cosine one, without the call.
glm::quat AboutAxis(float radians, glm::vec3 axis) {
    float half = radians * 0.5f;
    if (half == 0) return glm::quat(1.0f, axis * half);
    return glm::quat(std::cos(half), axis * std::sin(half));
}

glm::quat AboutX(float degrees) {
    return AboutAxis(degrees * kRadians, glm::vec3(1, 0, 0));
}
glm::quat AboutY(float degrees) {
    return AboutAxis(degrees * kRadians, glm::vec3(0, 1, 0));
}
glm::quat AboutZ(float degrees) {
    return AboutAxis(degrees * kRadians, glm::vec3(0, 0, 1));
}

} // namespace

Quat Quat::Euler(Vec3 d) {
    glm::quat qx = AboutX(d.x);
    glm::quat qy = AboutY(d.y);
    glm::quat qz = AboutZ(d.z);
    return FromGlm(qy * qx * qz);
}

Quat EulerMemo::operator()(Vec3 d) {
    // Bits are compared, not values, so 0 and -0 count as different and a repeated NaN as the
    // same.
    if (known_ && SameBits(d, degrees_)) return whole_;
    if (!known_ || FloatBits(d.x) != FloatBits(degrees_.x)) about_[0] = FromGlm(AboutX(d.x));
    if (!known_ || FloatBits(d.y) != FloatBits(degrees_.y)) about_[1] = FromGlm(AboutY(d.y));
    if (!known_ || FloatBits(d.z) != FloatBits(degrees_.z)) about_[2] = FromGlm(AboutZ(d.z));
    degrees_ = d;
    known_ = true;
    whole_ = FromGlm(ToGlm(about_[1]) * ToGlm(about_[0]) * ToGlm(about_[2]));
    return whole_;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    if (n.SqrLength() == 0) return Identity();
    return FromGlm(glm::angleAxis(degrees * kRadians, glm::vec3(n.x, n.y, n.z)));
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0) return Identity();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    if (r.SqrLength() == 0) r = Vec3::Cross(Vec3::Forward(), f).Normalized(); // forward parallel to up
    // Still zero when forward lies along z and is parallel to up as well; any axis across z will
    // do.
    if (r.SqrLength() == 0) r = Vec3::Right();
    Vec3 u = Vec3::Cross(f, r);
    glm::mat3 m(glm::vec3(r.x, r.y, r.z), glm::vec3(u.x, u.y, u.z), glm::vec3(f.x, f.y, f.z));
    return FromGlm(glm::normalize(glm::quat_cast(m)));
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return FromGlm(glm::normalize(glm::slerp(ToGlm(a), ToGlm(b), t)));
}

Quat Quat::Nlerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation, so b is flipped where that gives the shorter way round.
    float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
           a.w + (b.w * sign - a.w) * t};
    return r.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // Angles below about 0.16 degrees count as 0, which lets RotateTowards finish exactly on its
    // target.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kDegrees;
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; a limit beyond the angle stops at `to`.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz, so the rotation matrix is Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(ToGlm(*this));
    // m[col][row]; element (row 1, col 2) = -sin(x).
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(m[2][0], m[2][2]);
        ez = std::atan2(m[0][1], m[1][1]);
    } else {
        // Within about 0.8 degrees of x = 90 or -90, y and z turn about nearly the same axis, so z
        // is set to 0 and y takes the whole turn.
        ey = std::atan2(-m[0][2], m[0][0]);
        ez = 0;
    }
    return {Wrap360(ex * kDegrees), Wrap360(ey * kDegrees), Wrap360(ez * kDegrees)};
}
