#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

#include <vector>

namespace Engine {
class Collider;
class Joint;
class Rigidbody;
} // namespace Engine

// Turns a racer's figure into a ragdoll, for good. While the racer skates, the limbs' bodies are
// kinematic and their colliders triggers, so the animation moves them; EnableRagdoll hands them
// to physics. Both racers use it: a push for a fall, a launch at the multiplier wall. Launched
// at the wall, past the race, its joints get kEndingJointPasses of the solver's passes.
class PlayerRagdollController : public Engine::Component {
public:
    // Enough for a figure tumbling past the finish, under the summary, to hold together.
    static constexpr int kEndingJointPasses = 4;

    std::vector<Engine::Weak<Engine::Rigidbody>> rigidbodies;
    std::vector<Engine::Weak<Engine::Collider>> colliders;
    std::vector<Engine::Weak<Engine::Joint>> joints;
    Engine::Weak<Engine::Rigidbody> chestRigidbody;

    static void Describe(Engine::FieldList<PlayerRagdollController>& f);

    void Start() override;

    void EnableRagdoll();
    // Throws the body up and back along the course, with up to 240 sideways either way.
    void Push();
    // `force` is the chest's new velocity; the player passes three times its own.
    void EnableRagdollOnEnding(Vec3 force);
};
