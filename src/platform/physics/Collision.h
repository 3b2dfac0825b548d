#pragma once

#include "platform/core/Vec3.h"

#include <array>

namespace Engine {

class Collider;
class Rigidbody;

struct ContactPoint {
    Vec3 point;           // world space, midway between the two surfaces
    Vec3 normal;          // from the other collider towards this one
    float separation = 0; // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision entry reports to one side of the contact; transient, valid during the call.
struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the body the other collider moves with, if any
    // This side's body velocity minus the other's, as they met (before the step resolved it).
    Vec3 relativeVelocity;
    int contactCount = 0;
    std::array<ContactPoint, kMaxContacts> contacts;
};

} // namespace Engine
