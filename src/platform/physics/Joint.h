#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

namespace internal {
class PhysicsScene;
struct JointRecord;
} // namespace internal

enum class JointKind { Hinge, Character };

// Ties the Rigidbody on this object to `connectedBody`, or to a fixed point in the world when that
// is unset. The joint takes hold once both bodies are in the world, at the pose they have then:
// that pose is the joint's rest pose. Bodies it ties do not collide with each other unless
// `enableCollision` is set. The joint lets go while either body is out of the world and takes hold
// again, at the new rest pose, when both are back.
class Joint : public Component {
public:
    [[nodiscard]] Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    [[nodiscard]] Vec3 anchor() const { return anchor_; }
    void SetAnchor(Vec3 anchor);
    [[nodiscard]] Vec3 axis() const { return axis_; }
    void SetAxis(Vec3 axis);
    [[nodiscard]] bool enableCollision() const { return enableCollision_; }
    [[nodiscard]] JointKind kind() const { return kind_; }
    // How many of the solver's passes a step spends on this joint; 0, as many as on everything
    // else. Fewer passes let the joint give a little, for less work. It takes effect at the next
    // step, and the joint keeps its rest pose.
    [[nodiscard]] int solverIterations() const { return solverIterations_; }
    void SetSolverIterations(int iterations);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Joint(JointKind kind) : kind_(kind) {}
    // A setting changed; the joint is rebuilt at its current pose before the next step.
    void SettingsChanged();

    Weak<Rigidbody> connectedBody_;
    Vec3 anchor_;               // the pivot, in this object's local space
    Vec3 axis_ = Vec3::Right(); // the hinge axis or the twist axis, in this object's local space
    bool enableCollision_ = false;

private:
    friend class internal::PhysicsScene;

    JointKind kind_;
    int solverIterations_ = 0;
    PhysicsWorld* physics_ = nullptr;
    internal::JointRecord* record_ = nullptr;
};

} // namespace Engine
