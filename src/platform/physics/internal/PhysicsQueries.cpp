/*
 * Casts rays and boxes through the Bullet world and reports the colliders they meet. Raycast and
 * BoxCast reject unusable input, bring the layers asked for up to date, then let
 * GatherQueryObjects choose the route: a short list of objects tested one by one behind a
 * LeafProbe, or Bullet's own walk of the broadphase. Both routes feed the same callback, which
 * filters by layer and trigger and settles ties by id, so the order in which objects are met does
 * not show in the result. The sync must come first, because the gathering reads the layer index
 * and the broadphase boxes.
 */
#include "platform/physics/internal/MeshShape.h"
#include "platform/physics/internal/ScenePoses.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cmath>

namespace Engine::internal {

namespace {

const ProxyOwner* OwnerOf(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object ? static_cast<const ProxyOwner*>(object->getUserPointer()) : nullptr;
}

// Queries ignore Bullet's group test: a layer mask and the trigger choice decide alone.
bool Accepts(const ProxyOwner* owner, uint32_t mask, bool hitTriggers) {
    // A body passes if any of its solid colliders is on the mask, so this is only a first sieve.
    // With colliders on layers 3 and 5 its bits are 0x28: a mask of 0x08 lets it in, and
    // HitCollider later drops a hit on the layer 5 collider.
    return owner && (owner->layerBits & mask) && (hitTriggers || !owner->trigger);
}

// The collider a hit stands for, when it is on the mask (a body holds colliders of several
// layers), and the triangle hit when it is a mesh.
ColliderRecord* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info,
                            uint32_t mask, int& triangle) {
    const auto* owner = static_cast<const ProxyOwner*>(object->getUserPointer());
    if (!owner) return nullptr;
    // For a compound shape Bullet puts the child's index in m_triangleIndex, so for a body the
    // number picks a collider and `triangle` stays -1.
    ColliderRecord* record = PhysicsScene::Resolve(*owner, owner->isBody && info ? info->m_triangleIndex : 0);
    triangle = -1;
    if (!owner->isBody && info && record)
        triangle = record->mesh ? record->mesh->MeshTriangle(info->m_triangleIndex) : info->m_triangleIndex;
    return record && ((mask >> record->layer) & 1u) ? record : nullptr;
}

// Which of two equally near hits is kept must not depend on the order the objects are met in, which
// is the broadphase tree's: the collider that joined first.
bool Before(float distance, const ColliderRecord& record, float otherDistance, const ColliderRecord& other) {
    return distance < otherDistance || (distance == otherDistance && record.id < other.id);
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(uint32_t m, bool t) : mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(OwnerOf(proxy), mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int hitTriangle;
        ColliderRecord* record = HitCollider(r.m_collisionObject, r.m_localShapeInfo, mask, hitTriangle);
        // The limit starts at 1, so a hit exactly at the ray's end is refused. Returning the
        // unchanged limit lets the search go on as if this hit had not been met.
        if (!record || r.m_hitFraction >= m_closestHitFraction ||
            (hit && !Before(r.m_hitFraction, *record, fraction, *hit)))
            return m_closestHitFraction;
        fraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = record;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = hitTriangle;
        // Bullet passes on only hits nearer than this: one as near must come too, for the tie.
        m_closestHitFraction = std::nextafter(fraction, btScalar(2));
        return m_closestHitFraction;
    }

    uint32_t mask;
    bool triggers;
    // The exact fraction of `hit`. m_closestHitFraction lies one float step beyond it, so
    // distances must be taken from here.
    btScalar fraction = 1;
    ColliderRecord* hit = nullptr;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

// Keeps the nearest hit of each collider, nearest first, in the caller's buffer.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(uint32_t m, bool t, std::span<RaycastHit> out, float length)
        : mask(m), triggers(t), results(out), maxDistance(length) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(OwnerOf(proxy), mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int triangle;
        ColliderRecord* record = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, mask, triangle);
        // m_closestHitFraction is left alone until the buffer fills, so Bullet goes on passing
        // farther hits as well as nearer ones.
        if (!record || results.empty()) return r.m_hitFraction;
        Collider* collider = record->collider;
        float distance = r.m_hitFraction * maxDistance;
        // A mesh or a body can report the same collider several times. A nearer hit removes the
        // old entry and is inserted afresh below, since its place in the order may change; an
        // equal one is ignored.
        for (int i = 0; i < count; ++i) {
            if (results[static_cast<size_t>(i)].collider != collider) continue;
            if (distance >= results[static_cast<size_t>(i)].distance) return r.m_hitFraction;
            Erase(i);
            break;
        }
        auto before = [&](const RaycastHit& h) {
            return Before(distance, *record, h.distance, PhysicsScene::RecordOf(*h.collider));
        };
        if (count == static_cast<int>(results.size()) && !before(results[results.size() - 1]))
            return r.m_hitFraction;
        // Dropping the last entry makes room for the shift below. With three slots holding 2, 5
        // and 9, a hit at 4 drops the 9, moves the 5 to the last slot and leaves 2, 4, 5.
        if (count == static_cast<int>(results.size())) --count;
        int at = count;
        while (at > 0 && before(results[static_cast<size_t>(at - 1)])) {
            results[static_cast<size_t>(at)] = results[static_cast<size_t>(at - 1)];
            --at;
        }
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        results[static_cast<size_t>(at)] = RaycastHit{
            FromBullet(r.m_hitPointLocal), FromBullet(normal.normalized()), distance, collider, triangle};
        ++count;
        // A full buffer only takes hits as near as its farthest or nearer: Bullet passes on those of
        // a fraction below this one.
        if (count == static_cast<int>(results.size())) {
            // The division may round down, and Bullet passes on only fractions below the cutoff,
            // so it is stepped up until its distance exceeds the farthest kept. With 5 kept out of
            // 10 the cutoff ends just above 0.5, and another hit at 0.5 still arrives to be
            // compared by id.
            float farthest = results[results.size() - 1].distance;
            btScalar cutoff = farthest / maxDistance;
            while (cutoff * maxDistance <= farthest)
                cutoff = std::nextafter(cutoff, btScalar(2));
            m_closestHitFraction = cutoff;
        }
        return r.m_hitFraction;
    }

    void Erase(int i) {
        for (int k = i; k + 1 < count; ++k)
            results[static_cast<size_t>(k)] = results[static_cast<size_t>(k + 1)];
        --count;
    }

    uint32_t mask;
    bool triggers;
    std::span<RaycastHit> results;
    float maxDistance;
    int count = 0;
};

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The test the broadphase's walk makes at each node, made at an object's own leaf: the ray from
// `from` to `to`, its end points grown by the box [lo, hi] of what is cast. A node holds the boxes
// below it, so a leaf the walk would reach passes here, and one that passes here the walk reaches.
struct LeafProbe {
    LeafProbe(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
              bool sweep)
        : origin(from), castLo(lo), castHi(hi) {
        btVector3 path = to - from;
        // As Bullet's own ray and sweep set up their walks.
        btVector3 direction = sweep && path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
        for (int i = 0; i < 3; ++i) {
            // A direction component of zero gets a huge inverse in place of a division by zero.
            inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            signs[i] = inverse[i] < btScalar(0);
        }
        // The direction has unit length, so this is the length of the path: 10 for a path of (0,
        // 0, 10). A sweep that goes nowhere gets 0.
        lambdaMax = direction.dot(path);
    }

    [[nodiscard]] bool Meets(const btCollisionObject& object) const {
        // Needs an object that is in the broadphase, whose proxies are btDbvtProxy;
        // GatherQueryObjects leaves out objects without a handle.
        const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf;
        // Growing the leaf by the cast box lets the sweep be tested as a ray from the box's
        // centre: a leaf from 4 to 6 and a cast box from -1 to 1 give 3 to 7.
        btVector3 bounds[2] = {leaf->volume.Mins() - castHi, leaf->volume.Maxs() - castLo};
        btScalar tmin = 1;
        return btRayAabb2(origin, inverse, signs, bounds, tmin, 0, lambdaMax);
    }

    btVector3 origin;
    btVector3 castLo, castHi;
    btVector3 inverse;
    unsigned signs[3];
    btScalar lambdaMax;
};

} // namespace

bool PhysicsScene::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool hitTriggers) {
    Vec3 unit = direction.Normalized();
    // Written as !(maxDistance > 0) so that NaN is refused too. `hit` is left untouched whenever
    // the result is false.
    if (unit.SqrLength() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance) || !Finite(origin))
        return false;
    SyncLayers(layerMask);
    // Triggers waiting outside the broadphase would be missed by either route, so they are boxed
    // before the objects are gathered.
    if (hitTriggers) BoxFollowers(layerMask);
    btVector3 from = ToBullet(origin);
    btVector3 to = ToBullet(origin + unit * maxDistance);
    RayCallback callback(layerMask, hitTriggers);
    if (GatherQueryObjects(layerMask, hitTriggers)) {
        btVector3 zero(0, 0, 0);
        LeafProbe probe(from, to, zero, zero, false);
        btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
        for (btCollisionObject* object : queryObjects_)
            if (probe.Meets(*object))
                btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                                object->getWorldTransform(), callback);
    } else {
        dynamics_->rayTest(from, to, callback);
    }
    if (!callback.hit) return false;
    float fraction = callback.fraction;
    // The ray spans exactly maxDistance, so the fraction scales straight to a distance: 0.25 of 20
    // is 5.
    hit = RaycastHit{FromBullet(from.lerp(to, fraction)), FromBullet(callback.normal.normalized()),
                     fraction * maxDistance, callback.hit->collider, callback.triangle};
    return true;
}

int PhysicsScene::BoxCast(Vec3 center, Vec3 halfExtents, Quat orientation, Vec3 direction, float maxDistance,
                          uint32_t layerMask, std::span<RaycastHit> results, bool hitTriggers) {
    Vec3 unit = direction.Normalized();
    if (results.empty() || unit.SqrLength() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance) ||
        !Finite(center))
        return 0;
    SyncLayers(layerMask);
    if (hitTriggers) BoxFollowers(layerMask);
    // Negative extents are mirrored and flat ones given a little thickness: (0, -2, 1) becomes
    // (0.0001, 2, 1).
    Vec3 half{std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
              std::max(std::fabs(halfExtents.z), 1e-4f)};
    btBoxShape box(ToBullet(half));
    Quat rotation = orientation.Normalized();
    btTransform from = ToBullet(center, rotation);
    btTransform to = ToBullet(center + unit * maxDistance, rotation);
    SweepCallback callback(layerMask, hitTriggers, results, maxDistance);
    if (GatherQueryObjects(layerMask, hitTriggers)) {
        // The box's reach as Bullet's sweep works it out, turning included.
        btVector3 linear, angular, lo, hi;
        btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
        btTransform turn(from.getRotation());
        // `turn` carries the rotation without the position, so lo and hi are relative to the box's
        // centre, as LeafProbe expects.
        box.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1, lo, hi);
        LeafProbe probe(from.getOrigin(), to.getOrigin(), lo, hi, true);
        for (btCollisionObject* object : queryObjects_)
            if (probe.Meets(*object))
                btCollisionWorld::objectQuerySingle(&box, from, to, object, object->getCollisionShape(),
                                                    object->getWorldTransform(), callback, 0);
    } else {
        dynamics_->convexSweepTest(&box, from, to, callback);
    }
    return callback.count;
}

bool PhysicsScene::GatherQueryObjects(uint32_t mask, bool hitTriggers) {
    if (queryPath_ == QueryPath::Broadphase) return false;
    // When Direct is pinned the limit covers every collider and body, so it cannot be exceeded.
    // Otherwise it equals the room the constructor reserved in queryObjects_, and the list does
    // not outgrow it.
    size_t limit = queryPath_ == QueryPath::Direct ? colliders_.size() + bodies_.size() : kDirectQueryObjects;
    size_t onLayers = 0;
    // bits &= bits - 1 clears the lowest set bit, so a mask of 0b10100 visits layer 2, then layer
    // 4. Counting before collecting turns a crowded mask away early.
    for (uint32_t bits = mask; bits; bits &= bits - 1)
        onLayers += layerIndex_[std::countr_zero(bits)].size();
    if (onLayers > limit) return false;
    queryObjects_.clear();
    auto take = [&](const ProxyOwner& owner, btCollisionObject* object) {
        if (object->getBroadphaseHandle() && Accepts(&owner, mask, hitTriggers))
            queryObjects_.push_back(object);
    };
    for (uint32_t bits = mask; bits; bits &= bits - 1)
        for (uint32_t i : layerIndex_[std::countr_zero(bits)]) {
            ColliderRecord& record = *colliders_[i];
            // Colliders that are part of a body have no object of their own in the world; the loop
            // over the bodies covers them.
            if (record.inWorld) take(record.owner, record.object.get());
        }
    if (!(bodyLayers_ & mask)) return true;
    for (auto& b : bodies_)
        if (b->inWorld && (b->owner.layerBits & mask)) {
            // Another matching body would pass the limit, so the caller falls back to the
            // broadphase. The partly filled list is not used, and the next gathering clears it.
            if (queryObjects_.size() == limit) return false;
            take(b->owner, b->body.get());
        }
    return true;
}

} // namespace Engine::internal
