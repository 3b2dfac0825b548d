#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/MeshShape.h"
#include "platform/physics/internal/PhysicsScene.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace Engine::internal {

namespace {

const ProxyOwner* OwnerOf(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object ? static_cast<const ProxyOwner*>(object->getUserPointer()) : nullptr;
}

// Queries ignore Bullet's group test: a layer mask and the trigger choice decide alone.
bool Accepts(const ProxyOwner* owner, uint32_t mask, bool hitTriggers) {
    return owner && (owner->layerBits & mask) && (hitTriggers || !owner->trigger);
}

// The collider a hit stands for, when it is on the mask (a body holds colliders of several
// layers), and the triangle hit when it is a mesh.
ColliderRecord* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info,
                            uint32_t mask, int& triangle) {
    const auto* owner = static_cast<const ProxyOwner*>(object->getUserPointer());
    if (!owner) return nullptr;
    ColliderRecord* record = PhysicsScene::Resolve(*owner, owner->isBody && info ? info->m_triangleIndex : 0);
    triangle = -1;
    if (!owner->isBody && info && record)
        triangle = record->mesh ? record->mesh->MeshTriangle(info->m_triangleIndex) : info->m_triangleIndex;
    return record && ((mask >> record->layer) & 1u) ? record : nullptr;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(uint32_t m, bool t) : mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(OwnerOf(proxy), mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int hitTriangle;
        ColliderRecord* record = HitCollider(r.m_collisionObject, r.m_localShapeInfo, mask, hitTriangle);
        if (!record || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = record;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = hitTriangle;
        return r.m_hitFraction;
    }

    uint32_t mask;
    bool triggers;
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
        if (!record || results.empty()) return r.m_hitFraction;
        Collider* collider = record->collider;
        float distance = r.m_hitFraction * maxDistance;
        for (int i = 0; i < count; ++i) {
            if (results[static_cast<size_t>(i)].collider != collider) continue;
            if (distance >= results[static_cast<size_t>(i)].distance) return r.m_hitFraction;
            Erase(i);
            break;
        }
        if (count == static_cast<int>(results.size()) && distance >= results[results.size() - 1].distance)
            return r.m_hitFraction;
        if (count == static_cast<int>(results.size())) --count;
        int at = count;
        while (at > 0 && results[static_cast<size_t>(at - 1)].distance > distance) {
            results[static_cast<size_t>(at)] = results[static_cast<size_t>(at - 1)];
            --at;
        }
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        results[static_cast<size_t>(at)] = RaycastHit{
            FromBullet(r.m_hitPointLocal), FromBullet(normal.normalized()), distance, collider, triangle};
        ++count;
        // A full buffer only takes hits nearer than its farthest.
        if (count == static_cast<int>(results.size()))
            m_closestHitFraction = results[results.size() - 1].distance / maxDistance;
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

} // namespace

bool PhysicsScene::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool hitTriggers) {
    Vec3 unit = direction.Normalized();
    if (unit.SqrLength() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance) || !Finite(origin))
        return false;
    SyncLayers(layerMask);
    if (hitTriggers) BoxFollowers(layerMask);
    btVector3 from = ToBullet(origin);
    btVector3 to = ToBullet(origin + unit * maxDistance);
    RayCallback callback(layerMask, hitTriggers);
    dynamics_->rayTest(from, to, callback);
    if (!callback.hit) return false;
    float fraction = callback.m_closestHitFraction;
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
    Vec3 half{std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
              std::max(std::fabs(halfExtents.z), 1e-4f)};
    btBoxShape box(ToBullet(half));
    Quat rotation = orientation.Normalized();
    btTransform from = ToBullet(center, rotation);
    btTransform to = ToBullet(center + unit * maxDistance, rotation);
    SweepCallback callback(layerMask, hitTriggers, results, maxDistance);
    dynamics_->convexSweepTest(&box, from, to, callback);
    return callback.count;
}

} // namespace Engine::internal
