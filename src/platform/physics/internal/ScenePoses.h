#pragma once

#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/PhysicsScene.h"

#include <btBulletDynamicsCommon.h>

// Poses and numbers the parts of PhysicsScene share.
namespace Engine::internal {

constexpr float kMinMass = 1e-4f;
constexpr float kMinExtent = 1e-4f;
// Up to this many objects on a query's layers, testing each one's box costs less than walking the
// broadphase's tree of all of them.
constexpr size_t kDirectQueryObjects = 32;

// A kinematic body reads the pose the game gave its object from here at the start of each step,
// which is how Bullet learns the velocity it pushes others with.
struct BodyMotion : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

inline Vec3 CenterOf(const Collider& c) {
    switch (c.shape()) {
    case ColliderShape::Box:
        return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere:
        return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule:
        return static_cast<const CapsuleCollider&>(c).center();
    case ColliderShape::Mesh:
        break;
    }
    return {};
}

inline btTransform ObjectPose(const Transform& t) {
    return ToBullet(t.position(), t.rotation());
}

inline btTransform BodyPose(const BodyRecord& b) {
    return ObjectPose(*b.transform) * ToBullet(b.offsetPosition, b.offsetRotation);
}

inline btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return ToBullet(t.TransformPoint(CenterOf(c)), t.rotation());
}

} // namespace Engine::internal
