/*
 * Gathers the figure's bodies, colliders and joints once at start, and later switches them from
 * animated to simulated. Push and EnableRagdollOnEnding both release the whole figure first and
 * then act on the chest body alone, leaving the joints to pull the other limbs along.
 */
#include "player/PlayerRagdollController.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

void PlayerRagdollController::Describe(Engine::FieldList<PlayerRagdollController>& f) {
    f.Add("chestRigidbody", &PlayerRagdollController::chestRigidbody);
}

void PlayerRagdollController::Start() {
    std::vector<Engine::Rigidbody*> bodies;
    object().GetComponentsInChildren(bodies);
    for (Engine::Rigidbody* body : bodies)
        rigidbodies.push_back(Engine::WeakRef(body));
    std::vector<Engine::Collider*> shapes;
    object().GetComponentsInChildren(shapes);
    for (Engine::Collider* shape : shapes)
        colliders.push_back(Engine::WeakRef(shape));
    std::vector<Engine::Joint*> links;
    object().GetComponentsInChildren(links);
    for (Engine::Joint* link : links)
        joints.push_back(Engine::WeakRef(link));
}

void PlayerRagdollController::EnableRagdoll() {
    for (const auto& body : rigidbodies)
        body->SetKinematic(false);
    for (const auto& shape : colliders)
        shape->SetTrigger(false);
}

void PlayerRagdollController::Push() {
    // A kinematic body does not respond to forces, so the release has to come before the impulse.
    EnableRagdoll();
    // A draw of -1.5 gives -120.
    float sideways = RandomFloat(-3, 3) * 80;
    chestRigidbody->AddForce({sideways, 320, -240}, Engine::ForceMode::Impulse);
}

void PlayerRagdollController::EnableRagdollOnEnding(Vec3 force) {
    EnableRagdoll();
    // Replaces the chest's velocity instead of adding to it, so neither its mass nor its earlier
    // motion changes the launch.
    chestRigidbody->SetVelocity(force);
    for (const auto& link : joints)
        if (Engine::Joint* j = link.Get()) j->SetSolverIterations(kEndingJointPasses);
}
