/*
 * Passes the world's physics calls on to the PhysicsScene it owns, which does the simulation and
 * the queries. The one other state kept here is a flag that is true from construction or a scene's
 * unloading until the next AfterLateUpdate, which then tops up Bullet's spare blocks once.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/internal/BulletHeap.h"
#include "platform/physics/internal/PhysicsScene.h"

namespace Engine {

PhysicsWorld::PhysicsWorld(World& world) : scene_(std::make_unique<internal::PhysicsScene>(world)) {}

// Defined here, where PhysicsScene is complete: unique_ptr needs the full type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float dt) {
    scene_->Step(dt);
}

void PhysicsWorld::AfterLateUpdate() {
    if (!sceneStarting_) return;
    sceneStarting_ = false;
    // 8 KiB falls in class 48, so 48 classes are topped up to 6 blocks each.
    internal::ReserveBulletBlocks(kSpareBlockBytes, kSpareBlocks);
}

void PhysicsWorld::SceneUnloaded() {
    sceneStarting_ = true;
}

Vec3 PhysicsWorld::gravity() const {
    return scene_->gravity();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    scene_->SetGravity(gravity);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The scene takes the opposite sense, so ignore = true becomes collide = false.
    scene_->SetLayersCollide(layerA, layerB, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !scene_->LayersCollide(layerA, layerB);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool hitTriggers) {
    return scene_->Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

int PhysicsWorld::BoxCast(Vec3 center, Vec3 halfExtents, Quat orientation, Vec3 direction, float maxDistance,
                          uint32_t layerMask, std::span<RaycastHit> results, bool hitTriggers) {
    return scene_->BoxCast(center, halfExtents, orientation, direction, maxDistance, layerMask, results,
                           hitTriggers);
}

void PhysicsWorld::SyncTransforms() {
    scene_->Sync();
}

} // namespace Engine
