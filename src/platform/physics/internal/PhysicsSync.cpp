#include "platform/physics/internal/ScenePoses.h"

#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/MeshShape.h"

#include <algorithm>
#include <bit>

namespace Engine::internal {

namespace {

// The changes of a collider's transform; in a body, those below the body's object.
unsigned ChangesOf(const ColliderRecord& record) {
    unsigned changes = record.transform->changeCount();
    if (record.inBody()) changes -= record.body->transform->changeCount();
    return changes;
}

// Nothing to push or rebuild: most colliders stand still from one sync to the next.
bool Idle(const ColliderRecord& record) {
    return record.dirty || (!record.refit && ChangesOf(record) == record.syncedChanges &&
                            record.collider->object().layer == record.layer);
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

// Bringing Bullet up to date with the game: what moved is pushed, what changed is rebuilt.

void PhysicsScene::IndexBodies() {
    bodyObjects_.clear();
    pullOrder_.clear();
    bodyLayers_ = 0;
    for (auto& b : bodies_) {
        bodyLayers_ |= b->owner.layerBits;
        bodyObjects_.emplace_back(&b->rigidbody->object(), b.get());
        b->depth = Depth(b->rigidbody->transform());
        pullOrder_.push_back(b.get());
    }
    std::sort(bodyObjects_.begin(), bodyObjects_.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? std::less<const Object*>()(x.first, y.first)
                                  : x.second->id < y.second->id;
    });
    for (auto& b : bodies_) {
        uint32_t rig = b->id;
        for (const Transform* t = b->rigidbody->transform().parent(); t; t = t->parent())
            if (const BodyRecord* above = BodyOn(t->object())) rig = above->id;
        if (b->rig != rig && b->rig != 0) refilter_ = true;
        b->rig = rig;
    }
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
    return !refitPending_ && Transform::watchedChangeCount() == syncedChanges_ && !Rearranged();
}

bool PhysicsScene::Restructured() const {
    return stale_ || bodiesChanged_ || refilter_ || !dirtyColliders_.empty();
}

bool PhysicsScene::Rearranged() const {
    if (Restructured()) return true;
    for (const LayerWatch& watch : layers_)
        if (*watch.layer != watch.seen) return true;
    return false;
}

// A ray or a sweep sees only the objects on its layers: when nothing joined, left or changed
// shape since the last sync, bringing those objects up to date is enough. The rest wait for the
// next full sync (the step's at the latest), so a kinematic ragdoll, on a layer no query asks
// for, is pushed once a step however many queries come between.
void PhysicsScene::SyncLayers(uint32_t mask) {
    if (UpToDate()) return;
    if (Rearranged()) {
        Sync();
        return;
    }
    if (std::has_single_bit(mask)) {
        for (uint32_t i : layerIndex_[std::countr_zero(mask)])
            SyncCollider(*colliders_[i], false);
    } else {
        for (size_t i = 0; i < colliders_.size(); ++i)
            if ((mask >> (layers_[i].seen & 31)) & 1u) SyncCollider(*colliders_[i], false);
    }
    // No body is on these layers: none to look at.
    for (auto& b : bodies_) {
        if (!(bodyLayers_ & mask)) break;
        if (!(b->owner.layerBits & mask)) continue;
        const Transform& t = *b->transform;
        // A body to rebuild (its frame sits on a collider that moved), or whose colliders' shapes
        // are rebuilt with a new scale: the full sync does both.
        if (b->dirty || (t.changeCount() != b->syncedChanges && t.lossyScale() != b->scale)) {
            Sync();
            return;
        }
        SyncBody(*b);
    }
    // A collider that changed body or scale asks for a rebuild, which only the full sync makes.
    // No layer can have changed since the check above: no game code ran in between.
    if (Restructured()) Sync();
}

// A collider's bounds need only it, and the body it moves with, brought up to date; the other
// colliders' layers, which only a walk over all of them finds changed, wait for the next sync.
void PhysicsScene::SyncOne(ColliderRecord& record) {
    if (Restructured()) {
        Sync();
        return;
    }
    if (!Idle(record)) SyncCollider(record, false);
    if (BodyRecord* body = record.body) {
        const Transform& t = *body->transform;
        if (body->dirty || (t.changeCount() != body->syncedChanges && t.lossyScale() != body->scale)) {
            Sync();
            return;
        }
        SyncBody(*body);
    }
    if (Restructured()) Sync();
}

void PhysicsScene::Sync() {
    if (UpToDate()) return;
    FullSync();
    // Nothing below moves a transform, so this is the state the records now mirror.
    hierarchySeen_ = world_.hierarchyVersion();
    stale_ = false;
    refitPending_ = false;
    syncedChanges_ = Transform::watchedChangeCount();
    for (LayerWatch& watch : layers_)
        if (watch.seen != *watch.layer) {
            watch.seen = *watch.layer;
            layerIndexStale_ = true;
        }
    if (layerIndexStale_) IndexLayers();
}

void PhysicsScene::IndexLayers() {
    layerIndexStale_ = false;
    for (auto& index : layerIndex_)
        index.clear();
    for (size_t i = 0; i < layers_.size(); ++i)
        layerIndex_[layers_[i].seen & 31].push_back(static_cast<uint32_t>(i));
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
        if (attachAll || !Idle(*c)) SyncCollider(*c, attachAll);
    for (size_t i = 0; i < dirtyColliders_.size(); ++i)
        Place(*dirtyColliders_[i]);
    dirtyColliders_.clear();
    for (auto& b : bodies_)
        SyncBody(*b);
    if (pendingJoints_) {
        pendingJoints_ = false;
        for (auto& j : joints_)
            if (j->dirty) BuildJoint(*j);
        ReserveJointLinks();
    }
    if (placeJoints_) {
        placeJoints_ = false;
        for (auto& j : joints_)
            if (j->constraint) PlaceJoint(*j);
    }
    if (refilter_) Refilter();
}

void PhysicsScene::SyncCollider(ColliderRecord& record, bool attachAll) {
    if (record.dirty) return;
    Collider& c = *record.collider;
    const Transform& t = *record.transform;
    unsigned changes = ChangesOf(record);
    bool moved = changes != record.syncedChanges;
    int layer = c.object().layer;
    if (!moved && !attachAll && !record.refit && layer == record.layer) return;

    // Only a change of the hierarchy or of the bodies moves a collider to another body.
    bool rehome = attachAll || world_.hierarchyVersion() != hierarchySeen_;
    if ((moved || attachAll) &&
        ((rehome && FindBody(t) != record.body) || (moved && t.lossyScale() != record.scale))) {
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
        if (record.inWorld) RefitBox(record);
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
    if (!record.boxless) dynamics_->updateSingleAabb(record.object.get());
}

// A mesh refitted in place (a road whose window moves on at every step) keeps a broadphase box a
// quarter of its length larger than the mesh, moved only when the mesh leaves it. Bullet keeps a
// box that stays put among the static ones, which it never tests against each other; one moved at
// every step was tested against every static box along its length, at every step, to find pairs
// that no body is in.
void PhysicsScene::RefitBox(ColliderRecord& record) {
    btBroadphaseProxy* proxy = record.object->getBroadphaseHandle();
    if (!proxy) return;
    btVector3 lo, hi;
    record.Shape()->getAabb(record.object->getWorldTransform(), lo, hi);
    const btVector3 &boxLo = proxy->m_aabbMin, &boxHi = proxy->m_aabbMax;
    if (boxLo.x() <= lo.x() && boxLo.y() <= lo.y() && boxLo.z() <= lo.z() && hi.x() <= boxHi.x() &&
        hi.y() <= boxHi.y() && hi.z() <= boxHi.z())
        return;
    btVector3 size = hi - lo;
    btScalar pad = 0.25f * std::max(size.x(), std::max(size.y(), size.z())) + 1;
    btVector3 padding(pad, pad, pad);
    broadphase_->setAabb(proxy, lo - padding, hi + padding, dispatcher_.get());
}

// A parked body is placed when it enters the world; until then nothing reads its pose.
void PhysicsScene::SyncBody(BodyRecord& body) {
    if (body.dirty)
        RebuildBody(body);
    else if (!body.parked && body.transform->changeCount() != body.syncedChanges)
        PushBody(body);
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
    // A follower out of the broadphase gets the new filter with its next proxy.
    for (auto& c : colliders_)
        if (c->inWorld && !c->boxless) dynamics_->refreshBroadphaseProxy(c->object.get());
    for (auto& b : bodies_)
        if (b->inWorld) dynamics_->refreshBroadphaseProxy(b->body.get());
}

} // namespace Engine::internal
