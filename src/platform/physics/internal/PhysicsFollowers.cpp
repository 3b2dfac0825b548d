#include "platform/physics/internal/ScenePoses.h"

#include <LinearMath/btAabbUtil2.h>

// The triggers that ride on a body (a skater's ragdoll bones before the fall) are many and move at
// every step, yet sense only the few colliders and bodies that listen: they enter the broadphase
// when they come near one.
namespace Engine::internal {

namespace {

// How near a listener's box a follower's comes before it is boxed: Bullet pairs only overlapping
// boxes (each grown by its contact margin, a few centimetres), at the poses this sees.
constexpr btScalar kNear = 1;

const ProxyOwner* OwnerOf(const btCollisionObject* object) {
    return static_cast<const ProxyOwner*>(object->getUserPointer());
}

} // namespace

void PhysicsScene::GatherFollowers() {
    followersStale_ = false;
    followers_.clear();
    listeners_.clear();
    for (auto& c : colliders_) {
        if (!c->object) continue;
        if (c->inWorld && c->owner.trigger && c->owner.body && !c->owner.listens) {
            followers_.push_back(c.get());
            continue;
        }
        // One that now listens senses anything near, like any other object.
        if (c->boxless && c->inWorld) Box(*c);
        if (c->owner.listens) listeners_.push_back({c->object.get(), {}});
    }
    for (auto& b : bodies_)
        if (b->owner.listens) listeners_.push_back({b->body.get(), {}});
}

void PhysicsScene::PlaceFollowers() {
    if (followersStale_) GatherFollowers();
    boxlessLayers_ = 0;
    if (followers_.empty()) return;
    // A body's proxy still has the box of the step before; the shapes are where the step finds them.
    for (Listener& listener : listeners_) {
        btVector3 lo, hi;
        listener.object->getCollisionShape()->getAabb(listener.object->getWorldTransform(), lo, hi);
        listener.box = {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
    }
    for (ColliderRecord* follower : followers_) {
        bool near = NearListener(*follower);
        if (near && follower->boxless)
            Box(*follower);
        else if (!near && !follower->boxless)
            Unbox(*follower);
        if (follower->boxless) boxlessLayers_ |= follower->owner.layerBits;
    }
}

// The pair filter decides as the broadphase would: a listener it would not pair with is no reason.
bool PhysicsScene::NearListener(const ColliderRecord& follower) const {
    btVector3 lo, hi;
    follower.Shape()->getAabb(follower.object->getWorldTransform(), lo, hi);
    btVector3 near(kNear, kNear, kNear);
    lo -= near;
    hi += near;
    for (const Listener& listener : listeners_) {
        const auto& box = listener.box;
        if (!listener.object->getBroadphaseHandle() || !PairWanted(follower.owner, *OwnerOf(listener.object)))
            continue;
        if (TestAabbAgainstAabb2(lo, hi, btVector3(box[0], box[1], box[2]),
                                 btVector3(box[3], box[4], box[5])))
            return true;
    }
    return false;
}

void PhysicsScene::Box(ColliderRecord& follower) {
    btCollisionObject& object = *follower.object;
    btVector3 lo, hi;
    follower.Shape()->getAabb(object.getWorldTransform(), lo, hi);
    object.setBroadphaseHandle(broadphase_->createProxy(lo, hi, follower.Shape()->getShapeType(), &object,
                                                        static_cast<int>(follower.owner.layerBits), -1,
                                                        dispatcher_.get()));
    object.forceActivationState(DISABLE_DEACTIVATION);
    dynamics_->updateSingleAabb(&object);
    follower.boxless = false;
}

// Bullet boxes every awake object at every step: one without a proxy must not be awake.
void PhysicsScene::Unbox(ColliderRecord& follower) {
    btCollisionObject& object = *follower.object;
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    broadphase_->destroyProxy(proxy, dispatcher_.get());
    object.setBroadphaseHandle(nullptr);
    object.forceActivationState(DISABLE_SIMULATION);
    follower.boxless = true;
}

bool PhysicsScene::InBroadphase(const Collider& collider) const {
    const ColliderRecord* record = collider.record_;
    return record && record->inWorld && record->object->getBroadphaseHandle();
}

void PhysicsScene::BoxFollowers(uint32_t mask) {
    if (!(mask & boxlessLayers_)) return;
    // A collider removed since the step (a pickup taken) may still be on the list.
    if (followersStale_) GatherFollowers();
    for (ColliderRecord* follower : followers_)
        if (follower->boxless && (follower->owner.layerBits & mask)) Box(*follower);
    boxlessLayers_ &= ~mask;
}

} // namespace Engine::internal
