/*
 * Turns the contact points Bullet holds into enter callbacks on components. GatherContacts
 * flattens the manifolds into pairs_, one entry per two colliders, sorted by key; DeliverContacts
 * compares those keys with previousPairs_ and hands the pairs that are new to Deliver. It must
 * therefore run after GatherContacts, once for each gathering, or a beginning touch is missed.
 * Deliver then tells both sides, each seeing the other as the collider it met.
 */
#include "platform/core/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/PhysicsScene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Engine::internal {

namespace {

const ProxyOwner* OwnerOf(const btCollisionObject* object) {
    return static_cast<const ProxyOwner*>(object->getUserPointer());
}

bool Live(const Collider& c) {
    return c.isActiveAndEnabled();
}

// Calls `hook` on every enabled component of `object` that overrides it. Handlers may add
// components, so the list is read afresh each time.
template <class Fn> void NotifyObject(Object& object, uint32_t hook, Fn&& call) {
    // The count is taken before the first call, so a component a handler appends does not hear
    // this event; the second bound ends the loop if the list shrinks meanwhile.
    const auto& components = object.components();
    size_t count = components.size();
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        Component& c = *components[i];
        if ((c.hooks() & hook) && c.isActiveAndEnabled()) call(c);
    }
}

// The collider's own object hears first, then its body's; when they are the same object it is told
// only once.
template <class Fn> void Notify(Collider& self, Rigidbody* body, uint32_t hook, Fn&& call) {
    Object& object = self.object();
    NotifyObject(object, hook, call);
    if (body && &body->object() != &object) NotifyObject(body->object(), hook, call);
}

// Samples are stored with the normal pointing from b towards a, so b's report flips it. The
// velocity is the receiver's minus the other's: with a moving at 3 along x and b at rest, a reads
// 3 and b reads -3.
Collision Report(const ContactPair& pair, bool sideA) {
    Collision c;
    c.collider = sideA ? pair.b : pair.a;
    c.rigidbody = sideA ? pair.bodyB : pair.bodyA;
    c.relativeVelocity = sideA ? pair.velocityA - pair.velocityB : pair.velocityB - pair.velocityA;
    c.contactCount = pair.count;
    for (int i = 0; i < pair.count; ++i) {
        const ContactPair::Sample& s = pair.samples[static_cast<size_t>(i)];
        c.contacts[static_cast<size_t>(i)] = ContactPoint{s.point, sideA ? s.normal : -s.normal, s.separation,
                                                          sideA ? pair.a : pair.b, sideA ? pair.b : pair.a};
    }
    return c;
}

Vec3 VelocityOf(const ColliderRecord& record) {
    const BodyRecord* body = record.body;
    if (!body || !body->inWorld) return {};
    return body->kinematic ? FromBullet(body->body->getLinearVelocity()) : body->stepVelocity;
}

} // namespace

void PhysicsScene::GatherContacts() {
    pairs_.clear();
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const ProxyOwner* ownerA = OwnerOf(m->getBody0());
        const ProxyOwner* ownerB = OwnerOf(m->getBody1());
        if (!ownerA || !ownerB) continue;
        bool trigger = ownerA->trigger || ownerB->trigger;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Solid pairs touch from the first point Bullet keeps, which it already acts on a
            // little before the surfaces meet (so a resting contact does not flicker either);
            // triggers only once the shapes overlap.
            float separation = p.getDistance();
            if (trigger && separation >= 0) continue;
            // A compound has one owner for several colliders, so the point's index is needed to
            // pick the one touched, and a single manifold can yield several pairs.
            ColliderRecord* a = Resolve(*ownerA, p.m_index0);
            ColliderRecord* b = Resolve(*ownerB, p.m_index1);
            if (!a || !b || a == b) continue;
            Vec3 normal = FromBullet(p.m_normalWorldOnB);
            // Bullet may list the two bodies in either order; sorting by id gives them one key,
            // and the normal turns with the swap.
            if (a->id > b->id) {
                std::swap(a, b);
                normal = -normal;
            }
            // The trigger bit is on top, then a's id, then b's in the low 32 bits, so a's id must
            // stay below 2^31. Solid colliders 7 and 3 become a = 3, b = 7 and key 12884901895.
            // Solid pairs sort before triggers.
            uint64_t key = (uint64_t{trigger} << 63) | (uint64_t{a->id} << 32) | b->id;
            if (pairs_.empty() || pairs_.back().key != key) {
                pairs_.push_back(ContactPair{key,
                                             a->collider,
                                             b->collider,
                                             a->body ? a->body->rigidbody : nullptr,
                                             b->body ? b->body->rigidbody : nullptr,
                                             VelocityOf(*a),
                                             VelocityOf(*b),
                                             trigger,
                                             0,
                                             {}});
            }
            // Points past the limit are dropped, but the pair still counts as touching.
            ContactPair& pair = pairs_.back();
            if (pair.count < Collision::kMaxContacts)
                pair.samples[static_cast<size_t>(pair.count++)] = {
                    FromBullet((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5)), normal,
                    separation};
        }
    }
    std::sort(pairs_.begin(), pairs_.end(),
              [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    // One entry per pair: a compound's children and a pair's several manifolds meet here.
    size_t kept = 0;
    // Compacts in place: keys 5, 5, 8 leave two entries, the second 5 giving its samples to the
    // first and 8 moving to index 1.
    for (size_t i = 0; i < pairs_.size(); ++i) {
        if (kept > 0 && pairs_[kept - 1].key == pairs_[i].key) {
            ContactPair& into = pairs_[kept - 1];
            for (int k = 0; k < pairs_[i].count && into.count < Collision::kMaxContacts; ++k)
                into.samples[static_cast<size_t>(into.count++)] = pairs_[i].samples[static_cast<size_t>(k)];
            continue;
        }
        if (kept != i) pairs_[kept] = pairs_[i];
        ++kept;
    }
    pairs_.resize(kept);
}

void PhysicsScene::DeliverContacts() {
    // Pairs that were not touching after the previous step have just begun.
    entered_.clear();
    size_t p = 0;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        // Both lists ascend, so one pass suffices: previous keys 2, 5 against 2, 4, 5, 9 put
        // indices 1 and 3 in entered_.
        while (p < previousPairs_.size() && previousPairs_[p] < pairs_[i].key)
            ++p;
        if (p == previousPairs_.size() || previousPairs_[p] != pairs_[i].key)
            entered_.push_back(static_cast<uint32_t>(i));
    }
    previousPairs_.clear();
    for (const ContactPair& pair : pairs_)
        previousPairs_.push_back(pair.key);
    // Handlers run inside this loop while it holds references into pairs_, so nothing they call
    // may gather contacts again.
    for (uint32_t index : entered_)
        Deliver(pairs_[index]);
}

void PhysicsScene::Deliver(const ContactPair& pair) {
    // An earlier handler of this step may have switched either collider off.
    if (!Live(*pair.a) || !Live(*pair.b)) return;
    Collider& a = *pair.a;
    Collider& b = *pair.b;
    if (pair.trigger) {
        Notify(a, pair.bodyA, kHookTrigger, [&](Component& c) { c.OnTriggerEnter(b); });
        Notify(b, pair.bodyB, kHookTrigger, [&](Component& c) { c.OnTriggerEnter(a); });
        return;
    }
    Collision forA = Report(pair, true);
    Notify(a, pair.bodyA, kHookCollision, [&](Component& c) { c.OnCollisionEnter(forA); });
    // Built from the stored pair, so velocities that a's handlers have just changed do not alter
    // what b is told.
    Collision forB = Report(pair, false);
    Notify(b, pair.bodyB, kHookCollision, [&](Component& c) { c.OnCollisionEnter(forB); });
}

} // namespace Engine::internal
