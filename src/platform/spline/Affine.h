#pragma once

#include "platform/core/Transform.h"
#include "platform/core/Vec3.h"

#include <cmath>

namespace Engine {

// Vec3::Normalized with one division instead of three; these loops run per vertex per step.
[[nodiscard]] inline Vec3 Unit(Vec3 v) {
    float length2 = v.SqrLength();
    return length2 > 1e-10f ? v * (1.0f / std::sqrt(length2)) : Vec3::Zero();
}

// An object's local-to-world map read once as a matrix, so a pass over a hundred points does not
// walk the parent chain for each of them. Exact for any chain of positions, rotations and scales.
struct Affine {
    Vec3 origin;
    Vec3 x = Vec3::Right(), y = Vec3::Up(), z = Vec3::Forward(); // images of the local axes

    [[nodiscard]] static Affine LocalToWorld(const Transform& t) {
        Affine m;
        m.origin = t.TransformPoint(Vec3::Zero());
        m.x = t.TransformPoint(Vec3::Right()) - m.origin;
        m.y = t.TransformPoint(Vec3::Up()) - m.origin;
        m.z = t.TransformPoint(Vec3::Forward()) - m.origin;
        return m;
    }

    [[nodiscard]] bool SameBits(const Affine& o) const {
        return ::SameBits(origin, o.origin) && ::SameBits(x, o.x) && ::SameBits(y, o.y) && ::SameBits(z, o.z);
    }

    [[nodiscard]] Vec3 Point(Vec3 p) const { return origin + x * p.x + y * p.y + z * p.z; }
    [[nodiscard]] Vec3 Vector(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
    // Takes a normal through the inverse of this map (normals move by the inverse transpose).
    [[nodiscard]] Vec3 NormalThroughInverse(Vec3 n) const {
        return Unit({Vec3::Dot(x, n), Vec3::Dot(y, n), Vec3::Dot(z, n)});
    }
    // A rotation with the same scale on every axis: directions then keep their angles.
    [[nodiscard]] bool Conformal() const {
        float s2 = x.SqrLength(), tolerance = s2 * 1e-5f;
        return std::abs(y.SqrLength() - s2) <= tolerance && std::abs(z.SqrLength() - s2) <= tolerance &&
               std::abs(Vec3::Dot(x, y)) <= tolerance && std::abs(Vec3::Dot(y, z)) <= tolerance &&
               std::abs(Vec3::Dot(z, x)) <= tolerance && s2 > 0;
    }

    // A map with a zero scale has no inverse; it then collapses everything onto the origin.
    [[nodiscard]] Affine Inverse() const {
        Vec3 r0 = Vec3::Cross(y, z), r1 = Vec3::Cross(z, x), r2 = Vec3::Cross(x, y);
        float det = Vec3::Dot(x, r0);
        Affine inv;
        if (det == 0) {
            inv.x = inv.y = inv.z = Vec3::Zero();
            return inv;
        }
        r0 = r0 / det;
        r1 = r1 / det;
        r2 = r2 / det;
        inv.x = {r0.x, r1.x, r2.x};
        inv.y = {r0.y, r1.y, r2.y};
        inv.z = {r0.z, r1.z, r2.z};
        inv.origin = -inv.Vector(origin);
        return inv;
    }
};

} // namespace Engine
