#include "platform/physics/internal/PhysicsScene.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/internal/BulletHeap.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/MeshShape.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace Engine::internal {

namespace {

constexpr float kMinMass = 1e-4f;
constexpr float kMinExtent = 1e-4f;
constexpr float kRadians = 3.14159265358979f / 180.0f;
// Bullet's defaults (0.8 units and 1 radian per second) put slow sliders to sleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

const ProxyOwner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<const ProxyOwner*>(object->getUserPointer()) : nullptr;
}

// The broadphase asks this before it pairs two objects; it replaces Bullet's own group test.
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsScene& s) : scene(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ProxyOwner* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ProxyOwner* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a && b && scene.PairWanted(*a, *b);
    }
    const PhysicsScene& scene;
};

// Bullet's solver grows its work arrays on the step that first meets more contacts or joint rows
// than before (a ragdoll's first landing); room for a level's worth up front keeps that off the heap
// in play. Only their capacity changes.
struct Solver : btSequentialImpulseConstraintSolver {
    Solver() {
        m_tmpSolverBodyPool.reserve(64);
        m_tmpSolverContactConstraintPool.reserve(256);
        m_tmpSolverContactFrictionConstraintPool.reserve(512);
        m_tmpSolverNonContactConstraintPool.reserve(256);
        m_orderTmpConstraintPool.reserve(256);
        m_orderFrictionConstraintPool.reserve(512);
        m_orderNonContactConstraintPool.reserve(256);
        m_tmpConstraintSizesPool.reserve(64);
    }
};

// A kinematic body reads the pose the game gave its object from here at the start of each step,
// which is how Bullet learns the velocity it pushes others with.
struct BodyMotion : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Vec3 CenterOf(const Collider& c) {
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

btTransform ObjectPose(const Transform& t) {
    return ToBullet(t.position(), t.rotation());
}

btTransform BodyPose(const BodyRecord& b) {
    return ObjectPose(*b.transform) * ToBullet(b.offsetPosition, b.offsetRotation);
}

btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return ToBullet(t.TransformPoint(CenterOf(c)), t.rotation());
}

// The share of velocity Bullet removes per second that makes a step scale it by 1 / (1 + drag dt).
float Damping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

Vec3 Perpendicular(Vec3 v) {
    Vec3 p = Vec3::Cross(v, std::fabs(v.y) < 0.9f ? Vec3::Up() : Vec3::Right());
    return p.Normalized();
}

btMatrix3x3 Basis(Vec3 x, Vec3 y, Vec3 z) {
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

} // namespace

// ---- records ----

ColliderRecord::ColliderRecord(Collider& c, uint32_t id_)
    : collider(&c), transform(&c.transform()), id(id_) {}
ColliderRecord::~ColliderRecord() = default;

btCollisionShape* ColliderRecord::Shape() const {
    return mesh ? mesh->shape() : shape.get();
}

BodyRecord::BodyRecord(Rigidbody& rb, uint32_t id_) : rigidbody(&rb), transform(&rb.transform()), id(id_) {
    // A body gains its colliders in play when they turn solid (a ragdoll's do): room for a few now.
    children.reserve(4);
}
BodyRecord::~BodyRecord() = default;

JointRecord::JointRecord(Joint& j, uint32_t id_) : joint(&j), id(id_) {}
JointRecord::~JointRecord() = default;

// ---- the scene ----

PhysicsScene::PhysicsScene(World& world) : world_(world) {
    RouteBulletAllocations();
    layerMatrix_.fill(~0u);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<Solver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get());
    dynamics_->setGravity(ToBullet(gravity_));
    // Its table of objects for grouping islands grows with the objects in the world; room for a
    // level's now (each step sizes it again, keeping the room).
    dynamics_->getSimulationIslandManager()->getUnionFind().allocate(1024);
    // Static colliders sleep and are refreshed when they move; bodies refresh themselves.
    dynamics_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    emptyShape_ = std::make_unique<btEmptyShape>();
    // Room for a busy level's contacts, so new pairs in play (a ragdoll's first) find it there.
    pairs_.reserve(256);
    previousPairs_.reserve(256);
    entered_.reserve(256);
}

PhysicsScene::~PhysicsScene() {
    // The components may already be gone (a world tears down its objects first): touch only records.
    for (auto& j : joints_)
        if (j->constraint) dynamics_->removeConstraint(j->constraint.get());
    for (auto& b : bodies_)
        if (b->inWorld) dynamics_->removeRigidBody(b->body.get());
    for (auto& c : colliders_)
        if (c->inWorld) dynamics_->removeCollisionObject(c->object.get());
    joints_.clear();
    bodies_.clear();
    colliders_.clear();
    dynamics_.reset();
}

bool PhysicsScene::PairWanted(const ProxyOwner& a, const ProxyOwner& b) const {
    bool layers = false;
    for (uint32_t bits = a.layerBits; bits && !layers; bits &= bits - 1)
        layers = (layerMatrix_[std::countr_zero(bits)] & b.layerBits) != 0;
    if (!layers) return false;
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return (a.isBody && !a.body->kinematic) || (b.isBody && !b.body->kinematic);
}

void PhysicsScene::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31 || LayersCollide(a, b) == collide) return;
    auto set = [&](int row, int column) {
        if (collide)
            layerMatrix_[row] |= 1u << column;
        else
            layerMatrix_[row] &= ~(1u << column);
    };
    set(a, b);
    set(b, a);
    refilter_ = true;
    stale_ = true;
}

void PhysicsScene::SetGravity(Vec3 gravity) {
    gravity_ = gravity;
    dynamics_->setGravity(ToBullet(gravity));
    // Bullet passes a new gravity only to awake bodies.
    for (auto& b : bodies_)
        if (b->inWorld && !b->kinematic && b->rigidbody->useGravity()) {
            b->body->setGravity(ToBullet(gravity));
            b->body->activate();
        }
}

// ---- joining and leaving ----

void PhysicsScene::Add(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>(collider, nextId_++);
    collider.record_ = record.get();
    collider.transform().Watch();
    Queue(*record);
    colliders_.push_back(std::move(record));
    layers_.push_back(LayerWatch{&collider.object().layer, collider.object().layer});
    stale_ = true;
}

void PhysicsScene::Remove(Collider& collider) {
    ColliderRecord* record = collider.record_;
    if (!record) return;
    Detach(*record);
    std::erase(dirtyColliders_, record);
    collider.record_ = nullptr;
    collider.transform().Unwatch();
    auto at =
        std::find_if(colliders_.begin(), colliders_.end(), [&](const auto& r) { return r.get() == record; });
    layers_.erase(layers_.begin() + (at - colliders_.begin()));
    colliders_.erase(at);
    stale_ = true;
}

void PhysicsScene::Changed(Collider& collider) {
    ColliderRecord* record = collider.record_;
    if (!record || record->dirty) return;
    stale_ = true;
    if (collider.shape() == ColliderShape::Mesh && record->inWorld && record->mesh &&
        record->owner.trigger == collider.isTrigger() &&
        record->mesh->CanRefit(static_cast<const MeshCollider&>(collider), record->scale)) {
        record->refit = true;
        return;
    }
    Queue(*record);
}

void PhysicsScene::Add(Rigidbody& rigidbody) {
    auto record = std::make_unique<BodyRecord>(rigidbody, nextId_++);
    auto motion = std::make_unique<BodyMotion>();
    motion->pose = ObjectPose(rigidbody.transform());
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rigidbody.mass(), kMinMass), motion.get(),
                                                  emptyShape_.get());
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    record->body = std::make_unique<btRigidBody>(info);
    record->body->setUserPointer(&record->owner);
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
    for (auto& c : colliders_)
        if (c->body == body) {
            c->body = nullptr;
            c->owner.body = nullptr;
            Queue(*c);
        }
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

// ---- bringing Bullet up to date ----

void PhysicsScene::IndexBodies() {
    bodyObjects_.clear();
    pullOrder_.clear();
    for (auto& b : bodies_) {
        bodyObjects_.emplace_back(&b->rigidbody->object(), b.get());
        b->depth = Depth(b->rigidbody->transform());
        pullOrder_.push_back(b.get());
    }
    std::sort(bodyObjects_.begin(), bodyObjects_.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? std::less<const Object*>()(x.first, y.first)
                                  : x.second->id < y.second->id;
    });
    std::sort(pullOrder_.begin(), pullOrder_.end(), [](const BodyRecord* x, const BodyRecord* y) {
        return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
    });
}

BodyRecord* PhysicsScene::BodyOn(const Object& object) const {
    auto it = std::lower_bound(
        bodyObjects_.begin(), bodyObjects_.end(), &object,
        [](const auto& entry, const Object* o) { return std::less<const Object*>()(entry.first, o); });
    return it != bodyObjects_.end() && it->first == &object ? it->second : nullptr;
}

BodyRecord* PhysicsScene::FindBody(const Transform& transform) const {
    if (bodyObjects_.empty()) return nullptr;
    for (const Transform* t = &transform; t; t = t->parent())
        if (BodyRecord* body = BodyOn(t->object())) return body;
    return nullptr;
}

void PhysicsScene::Queue(ColliderRecord& record) {
    record.refit = false;
    if (record.dirty) return;
    record.dirty = true;
    dirtyColliders_.push_back(&record);
}

// A joint still waiting for its bodies is no reason to sync again: only a change that marks the
// scene stale can let it build.
bool PhysicsScene::UpToDate() const {
    if (stale_ || bodiesChanged_ || refilter_ || !dirtyColliders_.empty() ||
        Transform::watchedChangeCount() != syncedChanges_)
        return false;
    for (const LayerWatch& watch : layers_)
        if (*watch.layer != watch.seen) return false;
    return true;
}

void PhysicsScene::Sync() {
    if (UpToDate()) return;
    FullSync();
    // Nothing below moves a transform, so this is the state the records now mirror.
    stale_ = false;
    syncedChanges_ = Transform::watchedChangeCount();
    for (LayerWatch& watch : layers_)
        watch.seen = *watch.layer;
}

// With nothing changed since the last one, this makes no Bullet call at all: skipping it is exact.
void PhysicsScene::FullSync() {
    bool attachAll = bodiesChanged_;
    if (bodiesChanged_) {
        IndexBodies();
        bodiesChanged_ = false;
    }
    // A body whose object was scaled rebuilds its colliders' shapes.
    for (auto& b : bodies_) {
        const Transform& t = *b->transform;
        if (b->dirty || t.changeCount() == b->syncedChanges || t.lossyScale() == b->scale) continue;
        for (ColliderRecord* child : b->children)
            Queue(*child);
        b->dirty = true;
    }
    for (auto& c : colliders_)
        SyncCollider(*c, attachAll);
    for (size_t i = 0; i < dirtyColliders_.size(); ++i)
        Place(*dirtyColliders_[i]);
    dirtyColliders_.clear();
    for (auto& b : bodies_)
        SyncBody(*b);
    if (pendingJoints_) {
        pendingJoints_ = false;
        for (auto& j : joints_)
            if (j->dirty) BuildJoint(*j);
    }
    if (refilter_) Refilter();
}

void PhysicsScene::SyncCollider(ColliderRecord& record, bool attachAll) {
    if (record.dirty) return;
    Collider& c = *record.collider;
    const Transform& t = *record.transform;
    unsigned changes = t.changeCount();
    if (record.inBody()) changes -= record.body->transform->changeCount();
    bool moved = changes != record.syncedChanges;
    int layer = c.object().layer;
    if (!moved && !attachAll && !record.refit && layer == record.layer) return;

    if ((moved || attachAll) && (FindBody(t) != record.body || (moved && t.lossyScale() != record.scale))) {
        Queue(record);
        return;
    }
    if (layer != record.layer) {
        if (!record.inWorld) {
            Queue(record); // a body's collider: the body rebuilds with its new layers
            return;
        }
        record.layer = layer;
        record.owner.layerBits = 1u << layer;
        dynamics_->refreshBroadphaseProxy(record.object.get());
    }
    if (record.refit) {
        const auto& mesh = static_cast<const MeshCollider&>(c);
        if (!record.mesh->CanRefit(mesh, record.scale)) {
            Queue(record); // a new shape: not one to swap under an object in the world
            return;
        }
        record.refit = false;
        record.mesh->Update(mesh, record.scale);
        if (record.inWorld) dynamics_->updateSingleAabb(record.object.get());
    }
    if (!moved) return;
    record.syncedChanges = changes;
    if (record.inBody()) {
        BodyRecord& body = *record.body;
        if (body.dirty) return;
        if (!body.compound || record.childIndex >= body.compound->getNumChildShapes()) {
            body.dirty = true; // the body's frame sits on this collider
            return;
        }
        btTransform local = BodyPose(body).inverse() * ColliderPose(c);
        body.compound->updateChildTransform(record.childIndex, local, true);
    } else {
        PushCollider(record);
    }
}

void PhysicsScene::PushCollider(ColliderRecord& record) {
    if (!record.inWorld) return;
    record.object->setWorldTransform(ColliderPose(*record.collider));
    dynamics_->updateSingleAabb(record.object.get());
}

void PhysicsScene::Detach(ColliderRecord& record) {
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
    record.owner = ProxyOwner{&record, record.body, 1u << record.layer, trigger, false};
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

void PhysicsScene::SyncBody(BodyRecord& body) {
    if (body.dirty)
        RebuildBody(body);
    else if (body.transform->changeCount() != body.syncedChanges)
        PushBody(body);
}

void PhysicsScene::RebuildBody(BodyRecord& b) {
    Rigidbody& rb = *b.rigidbody;
    const Transform& t = rb.transform();
    btRigidBody& body = *b.body;
    if (b.inWorld) {
        dynamics_->removeRigidBody(&body);
        b.inWorld = false;
    }
    b.dirty = false;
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
    dynamics_->addRigidBody(&body, static_cast<int>(layers), -1);
    if (!rb.useGravity()) body.setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.syncedChanges = bodyChanges;
}

void PhysicsScene::PushBody(BodyRecord& b) {
    const Transform& t = *b.transform;
    btTransform pose = BodyPose(b);
    static_cast<BodyMotion&>(*b.motion).pose = pose;
    btRigidBody& body = *b.body;
    body.setWorldTransform(pose);
    if (!b.kinematic) {
        body.setInterpolationWorldTransform(pose);
        body.activate();
    }
    if (b.inWorld) dynamics_->updateSingleAabb(&body);
    b.syncedChanges = t.changeCount();
}

void PhysicsScene::Pull() {
    for (BodyRecord* b : pullOrder_) {
        if (!b->inWorld || b->kinematic) continue;
        if (!b->stepActive && !b->body->isActive()) continue;
        btTransform pose =
            b->body->getWorldTransform() * ToBullet(b->offsetPosition, b->offsetRotation).inverse();
        Transform& t = b->rigidbody->transform();
        t.SetPosition(FromBullet(pose.getOrigin()));
        t.SetRotation(FromBullet(pose.getRotation()));
        b->syncedChanges = t.changeCount();
    }
}

void PhysicsScene::Refilter() {
    refilter_ = false;
    for (auto& c : colliders_)
        if (c->inWorld) dynamics_->refreshBroadphaseProxy(c->object.get());
    for (auto& b : bodies_)
        if (b->inWorld) dynamics_->refreshBroadphaseProxy(b->body.get());
}

// ---- joints ----

void PhysicsScene::BuildJoint(JointRecord& record) {
    Joint& joint = *record.joint;
    BodyRecord* a = BodyOn(joint.object());
    Rigidbody* connected = joint.connectedBody();
    BodyRecord* b = connected ? connected->record_ : nullptr;
    if (!a || !a->inWorld || (connected && (!b || !b->inWorld)) || a == b) {
        pendingJoints_ = true; // tried again at the next sync
        return;
    }
    const Transform& t = joint.transform();
    Quat rotation = t.rotation();
    Vec3 axis = (rotation * joint.axis()).Normalized();
    if (axis.SqrLength() == 0) axis = rotation * Vec3::Right();
    btTransform frame;
    frame.setOrigin(ToBullet(t.TransformPoint(joint.anchor())));
    btTransform twist = btTransform::getIdentity();

    if (joint.kind() == JointKind::Hinge) {
        // Bullet turns a hinge about its frame's z axis.
        Vec3 x = Perpendicular(axis);
        frame.setBasis(Basis(x, Vec3::Cross(axis, x), axis));
    } else {
        // Bullet twists a cone about its frame's x axis, within a range centred on the rest pose;
        // centring it on the middle of ours turns the first frame by that middle.
        const auto& character = static_cast<const CharacterJoint&>(joint);
        Vec3 swing = rotation * character.swingAxis();
        Vec3 y = (swing - axis * Vec3::Dot(swing, axis)).Normalized();
        if (y.SqrLength() == 0) y = Perpendicular(axis);
        frame.setBasis(Basis(axis, y, Vec3::Cross(axis, y)));
        float middle = (character.lowTwistLimit() + character.highTwistLimit()) * 0.5f * kRadians;
        twist.setRotation(btQuaternion(btVector3(1, 0, 0), middle));
    }
    btTransform inA = a->body->getWorldTransform().inverse() * frame * twist;
    btTransform inB = b ? b->body->getWorldTransform().inverse() * frame : frame;

    if (joint.kind() == JointKind::Hinge) {
        const auto& hinge = static_cast<const HingeJoint&>(joint);
        auto constraint = b ? std::make_unique<btHingeConstraint>(*a->body, *b->body, inA, inB)
                            : std::make_unique<btHingeConstraint>(*a->body, inA);
        if (hinge.useLimits()) constraint->setLimit(hinge.minLimit() * kRadians, hinge.maxLimit() * kRadians);
        record.constraint = std::move(constraint);
    } else {
        const auto& character = static_cast<const CharacterJoint&>(joint);
        auto constraint = b ? std::make_unique<btConeTwistConstraint>(*a->body, *b->body, inA, inB)
                            : std::make_unique<btConeTwistConstraint>(*a->body, inA);
        float twistSpan = std::max(character.highTwistLimit() - character.lowTwistLimit(), 0.0f) * 0.5f;
        // Bullet's first swing span is about the frame's z axis, the second about its y axis.
        constraint->setLimit(character.swing2Limit() * kRadians, character.swing1Limit() * kRadians,
                             twistSpan * kRadians);
        record.constraint = std::move(constraint);
    }
    dynamics_->addConstraint(record.constraint.get(), !joint.enableCollision());
    record.a = a;
    record.b = b;
    record.dirty = false;
}

void PhysicsScene::ReleaseJoint(JointRecord& record) {
    if (record.constraint) {
        dynamics_->removeConstraint(record.constraint.get());
        record.constraint.reset();
    }
    record.a = nullptr;
    record.b = nullptr;
    record.dirty = true;
    pendingJoints_ = true;
}

// ---- bodies ----

BodyRecord* PhysicsScene::Flushed(const Rigidbody& rigidbody) {
    BodyRecord* body = rigidbody.record_;
    if (body && (body->dirty || !body->inWorld || bodiesChanged_ || !dirtyColliders_.empty())) {
        Sync();
        body = rigidbody.record_;
    }
    return body;
}

Vec3 PhysicsScene::Velocity(const Rigidbody& rigidbody, bool angular) {
    BodyRecord* b = Flushed(rigidbody);
    if (!b) return angular ? rigidbody.pendingAngularVelocity_ : rigidbody.pendingVelocity_;
    return FromBullet(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsScene::SetVelocity(Rigidbody& rigidbody, Vec3 velocity, bool angular) {
    BodyRecord* b = Flushed(rigidbody);
    if (!b) {
        (angular ? rigidbody.pendingAngularVelocity_ : rigidbody.pendingVelocity_) = velocity;
        return;
    }
    if (b->kinematic) return;
    // Setting a velocity does not wake a sleeping Bullet body; a driven body never sleeps.
    b->driven = true;
    b->body->forceActivationState(DISABLE_DEACTIVATION);
    // Bullet integrates a written velocity whatever the frozen axes say.
    if (angular)
        b->body->setAngularVelocity(ToBullet(velocity) * b->body->getAngularFactor());
    else
        b->body->setLinearVelocity(ToBullet(velocity) * b->body->getLinearFactor());
}

void PhysicsScene::AddForce(Rigidbody& rigidbody, Vec3 force, ForceMode mode) {
    BodyRecord* b = Flushed(rigidbody);
    if (!b || b->kinematic) return;
    b->driven = true;
    btRigidBody& body = *b->body;
    body.forceActivationState(DISABLE_DEACTIVATION);
    btVector3 f = ToBullet(force);
    switch (mode) {
    case ForceMode::Force:
        body.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        body.applyCentralForce(f * std::max(rigidbody.mass(), kMinMass));
        break;
    case ForceMode::Impulse:
        body.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
        break;
    }
}

Bounds PhysicsScene::ColliderBounds(const Collider& collider) {
    Sync();
    const ColliderRecord* record = collider.record_;
    btVector3 lo, hi;
    if (record && record->inWorld) {
        record->Shape()->getAabb(record->object->getWorldTransform(), lo, hi);
    } else if (record && record->inBody() && record->body->inWorld && record->Shape()) {
        const BodyRecord& body = *record->body;
        btTransform pose = body.body->getWorldTransform();
        if (body.compound) pose = pose * body.compound->getChildTransform(record->childIndex);
        record->Shape()->getAabb(pose, lo, hi);
    } else {
        return Bounds{collider.transform().position(), Vec3::Zero()};
    }
    Vec3 min = FromBullet(lo), max = FromBullet(hi);
    return Bounds{(min + max) * 0.5f, (max - min) * 0.5f};
}

ColliderRecord* PhysicsScene::Resolve(const ProxyOwner& owner, int childIndex) {
    if (owner.collider) return owner.collider;
    if (!owner.isBody || !owner.body || owner.body->children.empty()) return nullptr;
    auto& children = owner.body->children;
    size_t index = childIndex >= 0 && static_cast<size_t>(childIndex) < children.size() ? childIndex : 0;
    return children[index];
}

// ---- the step ----

void PhysicsScene::Step(float dt) {
    Sync();
    for (auto& b : bodies_)
        if (b->inWorld) {
            b->stepVelocity = FromBullet(b->body->getLinearVelocity());
            b->stepActive = b->body->isActive();
        }
    dynamics_->stepSimulation(dt, 0, dt);
    Pull();
    GatherContacts();
    DeliverContacts();
}

} // namespace Engine::internal
