#pragma once

#include "platform/core/Vec3.h"

namespace Engine {

class Collider;

// One hit of a ray cast or a sweep. The collider stays valid until the end of the frame.
struct RaycastHit {
    Vec3 point;         // where the ray or the swept shape first touches the collider
    Vec3 normal;        // the surface normal there, facing back along the cast
    float distance = 0; // along the cast from its origin
    Collider* collider = nullptr;
    int triangleIndex = -1; // the triangle hit on a mesh collider, else -1
};

} // namespace Engine
