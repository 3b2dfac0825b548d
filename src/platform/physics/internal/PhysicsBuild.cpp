#include "platform/physics/internal/ScenePoses.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/MeshShape.h"

#include <algorithm>
#include <cmath>

// Building Bullet's shapes, objects and bodies for the records, and taking them down.
namespace Engine::internal {

namespace {

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The share of velocity Bullet removes per second that makes a step scale it by 1 / (1 + drag dt).
float Damping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
}

} // namespace

void PhysicsScene::Detach(ColliderRecord& record) {
    followersStale_ = true;
    record.boxless = false; // its object leaves the world, or gets a new proxy
    if (record.inWorld) {
        dynamics_->removeCollisionObject(record.object.get());
        record.inWorld = false;
    }
    if (record.inBody()) {
        BodyRecord& body = *record.body;
        std::erase(body.children, &record);
        body.dirty = true;
        record.childIndex = -1;
        // Its shape is about to go; the body, which holds it, waits out of the world for its rebuild.
        if (body.inWorld) {
            dynamics_->removeRigidBody(body.body.get());
            body.inWorld = false;
        }
    }
}

bool PhysicsScene::Listens(const ColliderRecord& record) {
    const Object& object = record.collider->object();
    if (object.hooks() & kHookTrigger) return true;
    return record.body && (record.body->rigidbody->object().hooks() & kHookTrigger);
}

void PhysicsScene::Relisten() {
    followersStale_ = true;
    seenListeners_ = Object::triggerListenersAdded();
    auto refresh = [&](ProxyOwner& owner, bool listens, btCollisionObject* object) {
        if (owner.listens == listens) return;
        owner.listens = listens;
        if (object->getBroadphaseHandle()) dynamics_->refreshBroadphaseProxy(object);
    };
    for (auto& c : colliders_)
        if (c->inWorld) refresh(c->owner, Listens(*c), c->object.get());
    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        bool listens = (b->rigidbody->object().hooks() & kHookTrigger) != 0;
        for (ColliderRecord* child : b->children)
            listens = listens || Listens(*child);
        refresh(b->owner, listens, b->body.get());
    }
}

void PhysicsScene::BuildShape(ColliderRecord& record) {
    const Collider& c = *record.collider;
    Vec3 s = Abs(record.scale);
    // The kind: a box, a sphere, or a capsule along x, y or z.
    int kind = -1;
    Vec3 size;
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vec3 half = Vec3::Scale(Abs(static_cast<const BoxCollider&>(c).size()), s) * 0.5f;
        kind = 0;
        size = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)};
        break;
    }
    case ColliderShape::Sphere: {
        float largest = std::max({s.x, s.y, s.z});
        float radius = std::fabs(static_cast<const SphereCollider&>(c).radius()) * largest;
        kind = 1;
        size = {std::max(radius, kMinExtent), 0, 0};
        break;
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(c);
        int axis = std::clamp(capsule.direction(), 0, 2);
        float scales[3] = {s.x, s.y, s.z};
        float along = scales[axis];
        float across = std::max(scales[(axis + 1) % 3], scales[(axis + 2) % 3]);
        float radius = std::max(std::fabs(capsule.radius()) * across, kMinExtent);
        kind = 2 + axis;
        size = {radius, std::max(std::fabs(capsule.height()) * along - 2 * radius, 0.0f), 0};
        break;
    }
    case ColliderShape::Mesh:
        record.shape.reset();
        record.shapeKind = -1;
        if (!record.mesh) record.mesh = std::make_unique<MeshShape>();
        record.mesh->Update(static_cast<const MeshCollider&>(c), record.scale);
        return;
    }
    // Bullet never changes a shape it is given, so one built from the same numbers is this one
    // (a collider turning from trigger to solid, as a ragdoll's do, keeps its shape).
    if (record.shape && kind == record.shapeKind && size == record.shapeSize) return;
    record.shape.reset();
    if (kind == 0)
        record.shape = std::make_unique<btBoxShape>(ToBullet(size));
    else if (kind == 1)
        record.shape = std::make_unique<btSphereShape>(size.x);
    else if (kind == 2)
        record.shape = std::make_unique<btCapsuleShapeX>(size.x, size.y);
    else if (kind == 3)
        record.shape = std::make_unique<btCapsuleShape>(size.x, size.y);
    else
        record.shape = std::make_unique<btCapsuleShapeZ>(size.x, size.y);
    record.shapeKind = kind;
    record.shapeSize = size;
}

void PhysicsScene::Place(ColliderRecord& record) {
    record.dirty = false;
    record.refit = false;
    record.boxless = false;
    followersStale_ = true;
    Detach(record);
    Collider& c = *record.collider;
    const Transform& t = c.transform();
    record.layer = c.object().layer;
    record.scale = t.lossyScale();
    record.body = FindBody(t);
    record.syncedChanges = t.changeCount();
    BuildShape(record);
    btCollisionShape* shape = record.Shape();
    if (!shape) return;

    bool trigger = c.isTrigger();
    if (record.body && !trigger && c.shape() != ColliderShape::Mesh) {
        auto& children = record.body->children;
        auto at =
            std::upper_bound(children.begin(), children.end(), &record,
                             [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
        children.insert(at, &record);
        record.childIndex = 0; // numbered when the body rebuilds
        record.body->dirty = true;
        return;
    }
    if (!record.object) {
        record.object = std::make_unique<btCollisionObject>();
        record.object->setUserPointer(&record.owner);
    }
    record.owner = ProxyOwner{&record, record.body, 1u << record.layer, trigger, false, Listens(record)};
    record.object->setCollisionShape(shape);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    record.object->setCollisionFlags(flags);
    record.object->setWorldTransform(ColliderPose(c));
    dynamics_->addCollisionObject(record.object.get(), static_cast<int>(record.owner.layerBits), -1);
    // A static collider sleeps, so only awake objects test against it; one that follows a body
    // stays awake to sense other static ones.
    record.object->forceActivationState(record.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    record.inWorld = true;
}

void PhysicsScene::RebuildBody(BodyRecord& b) {
    Rigidbody& rb = *b.rigidbody;
    const Transform& t = rb.transform();
    btRigidBody& body = *b.body;
    if (b.inWorld) {
        dynamics_->removeRigidBody(&body);
        b.inWorld = false;
    }
    b.parked = false;
    b.dirty = false;
    followersStale_ = true;
    b.scale = t.lossyScale();
    btTransform objectPose = ObjectPose(t);
    unsigned bodyChanges = t.changeCount();
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderRecord& child = *b.children[i];
        child.childIndex = static_cast<int>(i);
        child.syncedChanges = child.transform->changeCount() - bodyChanges;
    }
    // Bullet pairs a compound through an algorithm that allocates as it meets new partners, so a
    // body of one collider is that collider.
    btTransform offset = b.children.size() == 1
                             ? objectPose.inverse() * ColliderPose(*b.children[0]->collider)
                             : btTransform::getIdentity();
    b.offsetPosition = FromBullet(offset.getOrigin());
    b.offsetRotation = FromBullet(offset.getRotation());
    btTransform pose = objectPose * offset;
    uint32_t layers = 0;
    for (ColliderRecord* child : b.children)
        layers |= 1u << child->layer;
    btCollisionShape* shape = emptyShape_.get();
    std::unique_ptr<btCompoundShape> compound;
    if (b.children.size() == 1) {
        shape = b.children[0]->Shape();
    } else if (b.children.size() > 1) {
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
        for (ColliderRecord* child : b.children)
            compound->addChildShape(objectPose.inverse() * ColliderPose(*child->collider), child->Shape());
        shape = compound.get();
    }
    body.setCollisionShape(shape);
    b.compound = std::move(compound);

    bool kinematic = rb.isKinematic();
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) {
        // Bullet's kinematic bodies have no mass; setting none marks them static, which they are not.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float mass = std::max(rb.mass(), kMinMass);
        btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass); // a ball of radius 0.5 without colliders
        if (!b.children.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(flags);
        if (b.kinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        body.forceActivationState(b.driven ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.updateInertiaTensor();
    float dt = world_.time().fixedDeltaTime;
    body.setDamping(Damping(rb.drag(), dt), Damping(rb.angularDrag(), dt));
    uint32_t k = rb.constraints();
    auto free = [k](uint32_t bit) { return (k & bit) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(kFreezePositionX), free(kFreezePositionY), free(kFreezePositionZ)));
    body.setAngularFactor(btVector3(free(kFreezeRotationX), free(kFreezeRotationY), free(kFreezeRotationZ)));
    int bodyFlags = body.getFlags();
    body.setFlags(rb.useGravity() ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY
                                  : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    static_cast<BodyMotion&>(*b.motion).pose = pose;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);

    b.kinematic = kinematic;
    b.owner.layerBits = layers;
    bodyLayers_ |= layers;
    b.owner.listens = (rb.object().hooks() & kHookTrigger) != 0;
    for (ColliderRecord* child : b.children)
        b.owner.listens = b.owner.listens || Listens(*child);
    b.syncedChanges = bodyChanges;
    // A kinematic body without a collider touches nothing, and joined only to bodies that cannot
    // move either it moves nothing (the shards of a wall before it breaks, a skater's ragdoll bones
    // before the fall): Bullet would still save its motion, box it and pair it at every step. It
    // waits outside until it gets a collider, a mass, or a joint to a body that can move.
    b.parked = kinematic && b.children.empty() && !Held(b);
    if (!b.parked) EnterWorld(b);
    placeJoints_ = true;
}

void PhysicsScene::EnterWorld(BodyRecord& b) {
    followersStale_ = true;
    if (b.transform->changeCount() != b.syncedChanges) PushBody(b);
    dynamics_->addRigidBody(b.body.get(), static_cast<int>(b.owner.layerBits), -1);
    if (!b.rigidbody->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.parked = false;
}

} // namespace Engine::internal
