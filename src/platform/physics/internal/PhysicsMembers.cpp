/*
 * Keeps the scene's records in step with the components that point at them. Each Add makes a
 * record under the next id, points the component at it and stores it in the scene's list; each
 * Remove starts from that pointer, does nothing when it is null, and cuts the record's ties before
 * freeing it. No call here syncs: they leave flags and queues, such as stale_ and dirtyColliders_,
 * for the next sync to act on.
 */
#include "platform/physics/internal/ScenePoses.h"

#include "platform/core/Object.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/MeshShape.h"

#include <algorithm>

// Colliders, bodies and joints joining the scene, leaving it and changing: records made and
// queued, to be built at the next sync.
namespace Engine::internal {

namespace {

// Bullet's defaults (0.8 units and 1 radian per second) put slow sliders to sleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

} // namespace

void PhysicsScene::Add(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>(collider, nextId_++);
    collider.record_ = record.get();
    collider.transform().Watch();
    Queue(*record);
    colliders_.push_back(std::move(record));
    // Must grow in the same call as colliders_: the two lists share their indices.
    layers_.push_back(LayerWatch{&collider.object().layer, collider.object().layer});
    layerIndexStale_ = true;
    stale_ = true;
}

void PhysicsScene::Remove(Collider& collider) {
    ColliderRecord* record = collider.record_;
    if (!record) return;
    Detach(*record);
    // The queue holds bare pointers, so the record must leave it before colliders_.erase frees it.
    std::erase(dirtyColliders_, record);
    collider.record_ = nullptr;
    collider.transform().Unwatch();
    auto at =
        std::find_if(colliders_.begin(), colliders_.end(), [&](const auto& r) { return r.get() == record; });
    // The index is worked out from `at`, so this has to come before colliders_.erase invalidates
    // the iterator.
    layers_.erase(layers_.begin() + (at - colliders_.begin()));
    layerIndexStale_ = true;
    colliders_.erase(at);
    stale_ = true;
    followersStale_ = true;
}

void PhysicsScene::Changed(Collider& collider) {
    ColliderRecord* record = collider.record_;
    if (!record || record->dirty) return;
    // The cast to MeshCollider relies on the shape() test, which && runs first. If any of these
    // conditions fails, the collider takes the full rebuild below.
    if (collider.shape() == ColliderShape::Mesh && record->inWorld && record->mesh &&
        record->owner.trigger == collider.isTrigger() &&
        record->mesh->CanRefit(static_cast<const MeshCollider&>(collider), record->scale)) {
        // New vertices move the shape, as a new pose would: a query on other layers needs none.
        record->refit = true;
        refitPending_ = true;
        return;
    }
    stale_ = true;
    Queue(*record);
}

void PhysicsScene::Add(Rigidbody& rigidbody) {
    auto record = std::make_unique<BodyRecord>(rigidbody, nextId_++);
    auto motion = std::make_unique<BodyMotion>();
    // Bullet reads a body's starting pose from its motion state during construction, so the pose
    // is set first.
    motion->pose = ObjectPose(rigidbody.transform());
    // Bullet treats a mass of zero as a static body, hence the floor of kMinMass. The empty shape
    // serves while the body has no colliders.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rigidbody.mass(), kMinMass), motion.get(),
                                                  emptyShape_.get());
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    record->body = std::make_unique<btRigidBody>(info);
    record->body->setUserPointer(&record->owner);
    // Velocities written while the component had no record wait in the pending fields; Remove
    // stores the last ones there too, so leaving and joining again keeps the motion.
    record->body->setLinearVelocity(ToBullet(rigidbody.pendingVelocity_));
    record->body->setAngularVelocity(ToBullet(rigidbody.pendingAngularVelocity_));
    record->motion = std::move(motion);
    record->owner.body = record.get();
    record->owner.isBody = true;
    rigidbody.record_ = record.get();
    rigidbody.transform().Watch();
    bodies_.push_back(std::move(record));
    bodiesChanged_ = true;
    stale_ = true;
}

void PhysicsScene::Remove(Rigidbody& rigidbody) {
    BodyRecord* body = rigidbody.record_;
    if (!body) return;
    for (auto& j : joints_)
        if (j->a == body || j->b == body) ReleaseJoint(*j);
    for (ColliderRecord* child : body->children) {
        child->childIndex = -1;
        child->body = nullptr;
        Queue(*child);
    }
    body->children.clear();
    // The solid children lost their body pointer in the loop above, so this one finds only the
    // others that move with the body.
    for (auto& c : colliders_)
        if (c->body == body) {
            c->body = nullptr;
            c->owner.body = nullptr;
            Queue(*c);
        }
    // The world holds a bare pointer to the Bullet body, which is destroyed with its record
    // further down.
    if (body->inWorld) dynamics_->removeRigidBody(body->body.get());
    if (!body->kinematic) {
        rigidbody.pendingVelocity_ = FromBullet(body->body->getLinearVelocity());
        rigidbody.pendingAngularVelocity_ = FromBullet(body->body->getAngularVelocity());
    }
    rigidbody.record_ = nullptr;
    rigidbody.transform().Unwatch();
    std::erase_if(bodies_, [&](const auto& r) { return r.get() == body; });
    bodiesChanged_ = true;
    stale_ = true;
    followersStale_ = true;
}

void PhysicsScene::Changed(Rigidbody& rigidbody) {
    if (BodyRecord* body = rigidbody.record_) {
        body->dirty = true;
        stale_ = true;
    }
}

void PhysicsScene::Add(Joint& joint) {
    auto record = std::make_unique<JointRecord>(joint, nextId_++);
    joint.record_ = record.get();
    joints_.push_back(std::move(record));
    pendingJoints_ = true;
    stale_ = true;
}

void PhysicsScene::Remove(Joint& joint) {
    JointRecord* record = joint.record_;
    if (!record) return;
    ReleaseJoint(*record);
    joint.record_ = nullptr;
    std::erase_if(joints_, [&](const auto& r) { return r.get() == record; });
    stale_ = true;
}

void PhysicsScene::Changed(Joint& joint) {
    if (JointRecord* record = joint.record_) {
        ReleaseJoint(*record);
        stale_ = true;
    }
}

} // namespace Engine::internal
