/*
 * Looks up the Interactable on the object touched and chooses the opponent's reaction by its kind:
 * death through the controller, or a boost through the road.
 */
#include "opponent/OpponentCollisionController.h"

#include "opponent/OpponentController.h"
#include "opponent/OpponentRoadHandler.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "track/Collectible.h"
#include "track/Interactable.h"
#include "track/Obstacle.h"

void OpponentCollisionController::Describe(Engine::FieldList<OpponentCollisionController>& f) {
    f.Add("controller", &OpponentCollisionController::controller)
        .Add("roadHandler", &OpponentCollisionController::roadHandler);
}

void OpponentCollisionController::OnTriggerEnter(Engine::Collider& other) {
    Interactable* interactable = other.object().GetComponent<Interactable>();
    if (!interactable) return;
    if (dynamic_cast<Obstacle*>(interactable)) {
        controller->Death();
        return;
    }
    interactable->OnOpponentContact();
    // The interactable is read again here, after its contact call, so OnOpponentContact must not
    // destroy the component on the spot.
    if (auto* collectible = dynamic_cast<Collectible*>(interactable);
        collectible && collectible->type == CollectibleType::boost)
        roadHandler->OnSpeedBoost(true);
}
