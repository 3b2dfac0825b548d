#pragma once

namespace Engine {

class World;

// An engine service that the loop drives at fixed points of each frame (physics, sequences,
// interface input, drawing). Systems are created on first use through World::System<S>() and
// run in ascending Order().
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    [[nodiscard]] virtual int Order() const { return 0; }
    // Before anything else in the frame: input delivery.
    virtual void BeginFrame() {}
    // Inside each physics step, after every FixedUpdate; delivers its own contact callbacks.
    virtual void PhysicsStep(float /*dt*/) {}
    // After the per-frame updates and before the after-frame ones: sequences, calls, tweens.
    virtual void AfterUpdate() {}
    // After the after-frame updates, every frame, window or not: views settle on final poses here.
    virtual void AfterLateUpdate() {}
    // After the after-frame updates, only when a window exists.
    virtual void Draw() {}
    // Once the objects of the outgoing scene have been destroyed.
    virtual void SceneUnloaded() {}
};

} // namespace Engine
