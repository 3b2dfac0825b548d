#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/physics/RaycastHit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Engine {

class World;
namespace internal {
class PhysicsScene;
}

// The physics of one world, on Bullet. It owns the simulation; colliders, bodies and joints join
// it while they are enabled, and it is created when the first of them wakes. Each physics step,
// after every FixedUpdate, it pushes what the game moved into the simulation (objects whose
// transforms did not change are skipped), advances it by exactly one fixed step, writes the dynamic
// bodies' poses back to their objects, and then delivers OnTriggerEnter and OnCollisionEnter to the
// components of both objects of each contact that began in that step (and to the objects of their
// bodies), never from inside Bullet. Contacts are found at the poses the step starts from.
//
// Layers: a contact needs the two layers to collide in the layer matrix (all do by default). Two
// solid colliders touch only when one moves with a dynamic body; a trigger senses any collider
// that its layer allows, provided one of the two moves with a body.
//
// Queries see the world as the game last left it: they bring the simulation up to date with the
// objects first. The same inputs give bit-identical results.
//
// At the end of a scene's first frame, once its objects have started and joined, Bullet's free
// blocks are topped up (BulletHeap.h), so the arrays that grow later in the level (a wall breaking
// into pieces) find room without the heap.
class PhysicsWorld : public FrameSystem {
public:
    // Spare blocks of each size class up to kSpareBlockBytes, about 350 KB in all: several of
    // Bullet's arrays can outgrow the same class in one step (its island and pair tables when the
    // wall breaks).
    static constexpr size_t kSpareBlockBytes = 8 * 1024;
    static constexpr int kSpareBlocks = 6;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // First among the systems of a step, so the others see the stepped world.
    [[nodiscard]] int Order() const override { return -100; }
    void PhysicsStep(float dt) override;
    void AfterLateUpdate() override;
    void SceneUnloaded() override;

    [[nodiscard]] Vec3 gravity() const;
    void SetGravity(Vec3 gravity);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    [[nodiscard]] bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // The closest collider on `layerMask` along the ray, triggers only when asked. A ray that
    // starts inside a collider does not hit that collider.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 bool hitTriggers = false);
    // Sweeps a box from `center` along `direction` and writes the colliders on `layerMask` that it
    // meets into `results`, nearest first, one hit per collider; returns how many it wrote. When
    // more are met than fit, the nearest are kept. A collider the box starts in is reported at
    // distance 0. Unlike a ray it sees triggers unless told not to: obstacles are triggers, and the
    // mask says what counts. Allocates nothing.
    int BoxCast(Vec3 center, Vec3 halfExtents, Quat orientation, Vec3 direction, float maxDistance,
                uint32_t layerMask, std::span<RaycastHit> results, bool hitTriggers = true);

    // Brings the simulation up to date with the objects now; steps and queries do it themselves.
    void SyncTransforms();

    [[nodiscard]] internal::PhysicsScene& scene() { return *scene_; }

private:
    std::unique_ptr<internal::PhysicsScene> scene_;
    bool sceneStarting_ = true;
};

} // namespace Engine
