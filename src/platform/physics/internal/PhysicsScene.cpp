#include "platform/physics/internal/ScenePoses.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/BulletHeap.h"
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

// Bullet's pools of contact manifolds and pair algorithms, 4096 each by default (4.3 MB, all
// touched when a scene is made). The busiest race of every level, seeds 1 to 5, keeps 71 at once;
// a pool that runs out takes further ones from the heap.
constexpr int kManifoldPool = 256;
constexpr int kAlgorithmPool = 256;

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

// Bodies parked before a fall (a ragdoll's bones) join the world and their joints' constraints the
// step they can move: room for a level's worth of them up front keeps Bullet's tables off the heap
// then. Only their capacity changes.
struct Dynamics : btDiscreteDynamicsWorld {
    Dynamics(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
        m_collisionObjects.reserve(512);
        m_nonStaticRigidBodies.reserve(128);
        m_constraints.reserve(64);
        m_sortedConstraints.reserve(64);
    }
};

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
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // Pairs are found once, at the step, rather than at every move: the long road colliders,
    // refitted and moved before each query, would otherwise be tested against the scene each time.
    broadphase->m_deferedcollide = true;
    broadphase_ = std::move(broadphase);
    solver_ = std::make_unique<Solver>();
    dynamics_ =
        std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(), configuration_.get());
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
    followers_.reserve(64);
    listeners_.reserve(64);
    queryObjects_.reserve(kDirectQueryObjects);
}

PhysicsScene::~PhysicsScene() {
    // The components may already be gone (a world tears down its objects first): touch only records.
    for (auto& j : joints_)
        if (j->inWorld) dynamics_->removeConstraint(j->constraint.get());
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
    if (a.trigger || b.trigger) {
        // A rig does not sense itself: a skater's body passes through its own ragdoll's bones,
        // which are triggers until it falls, at every step.
        if (a.body && b.body && a.body->rig == b.body->rig) return false;
        return (a.body || b.body) && (a.listens || b.listens);
    }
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

// ---- bodies ----

BodyRecord* PhysicsScene::Flushed(const Rigidbody& rigidbody) {
    BodyRecord* body = rigidbody.record_;
    if (body &&
        (body->dirty || (!body->inWorld && !body->parked) || bodiesChanged_ || !dirtyColliders_.empty())) {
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
    if (collider.record_) SyncOne(*collider.record_);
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

int PhysicsScene::simulatedObjects() const {
    return dynamics_->getNumCollisionObjects();
}

int PhysicsScene::simulatedJoints() const {
    return dynamics_->getNumConstraints();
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
    if (Object::triggerListenersAdded() != seenListeners_) Relisten();
    Sync();
    PlaceFollowers();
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