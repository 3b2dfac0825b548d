#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

#include <vector>

namespace Engine {
class Collider;
class Rigidbody;
} // namespace Engine

// Turns a racer's figure into a ragdoll, for good. While the racer skates, the limbs' bodies are
// kinematic and their colliders triggers, so the animation moves them; EnableRagdoll hands them
// to physics. Both racers use it: a push for a fall, a launch at the multiplier wall.
class PlayerRagdollController : public Engine::Component {
public:
    std::vector<Engine::Weak<Engine::Rigidbody>> rigidbodies;
    std::vector<Engine::Weak<Engine::Collider>> colliders;
    Engine::Weak<Engine::Rigidbody> chestRigidbody;

    static void Describe(Engine::FieldList<PlayerRagdollController>& f);

    void Start() override;

    void EnableRagdoll();
    // Throws the body up and back along the course, with up to 240 sideways either way.
    void Push();
    // `force` is the chest's new velocity; the player passes three times its own.
    void EnableRagdollOnEnding(Vec3 force);
};
