#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"

#include <cstdint>

namespace Engine {

class PhysicsWorld;
namespace internal {
class PhysicsScene;
struct BodyRecord;
} // namespace internal

enum class ForceMode {
    Force,          // newtons, spread over the next step
    Acceleration,   // units per second squared over the next step, whatever the mass
    Impulse,        // newton seconds, at once: the velocity changes by impulse / mass
    VelocityChange, // units per second, at once, whatever the mass
};

// Axes a body may not move or turn along, in world space; combine with |.
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// A simulated body. Its shape is the solid colliders on its object and below it (down to the next
// Rigidbody); its centre of mass is its collider's centre when it has one, else the object's
// origin, and velocities are those of that centre. A dynamic body moves under gravity and
// contacts, and physics writes its pose back to the object after every step; a kinematic body
// follows its object wherever the game puts it and pushes dynamic bodies out of the way. Moving a
// dynamic body's object teleports the body and keeps its velocity.
//
// Setting changes take effect at the next physics step or query, or at once when the body is
// pushed or its velocity is read or written. A body that the game pushes or whose velocity it
// writes never falls asleep afterwards.
class Rigidbody : public Component {
public:
    static void Describe(FieldList<Rigidbody>& f) {
        f.Add("mass", &Rigidbody::mass_)
            .Add("drag", &Rigidbody::drag_)
            .Add("angularDrag", &Rigidbody::angularDrag_)
            .Add("useGravity", &Rigidbody::useGravity_)
            .Add("isKinematic", &Rigidbody::isKinematic_)
            .Add("constraints", &Rigidbody::constraints_);
    }

    [[nodiscard]] float mass() const { return mass_; }
    void SetMass(float mass);
    [[nodiscard]] float drag() const { return drag_; }
    void SetDrag(float drag);
    [[nodiscard]] float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    [[nodiscard]] bool isKinematic() const { return isKinematic_; }
    // A body made dynamic again starts at rest.
    void SetKinematic(bool kinematic);
    [[nodiscard]] uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);

    // Units per second. Writes to a kinematic body are ignored.
    [[nodiscard]] Vec3 velocity() const;
    void SetVelocity(Vec3 velocity);
    // Radians per second about each world axis.
    [[nodiscard]] Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 velocity);
    // Pushes a dynamic body through its centre of mass; a kinematic body ignores it.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class internal::PhysicsScene;
    void SettingsChanged();

    float mass_ = 1;
    float drag_ = 0;            // the velocity shrinks by 1 / (1 + drag * dt) each step
    float angularDrag_ = 0.05f; // the same for turning
    bool useGravity_ = true;
    bool isKinematic_ = false;
    uint32_t constraints_ = kFreezeNone;

    // Velocities set while the body is out of the world, given to it when it joins.
    Vec3 pendingVelocity_;
    Vec3 pendingAngularVelocity_;
    PhysicsWorld* physics_ = nullptr;
    internal::BodyRecord* record_ = nullptr;
};

} // namespace Engine
