/*
 * Looks for an interactable on the object whose collider was entered and leaves the response to
 * it.
 */
#include "track/PlayerCollisionController.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "track/Interactable.h"

void PlayerCollisionController::OnTriggerEnter(Engine::Collider& other) {
    if (Interactable* interactable = other.object().GetComponent<Interactable>())
        interactable->OnPlayerContact();
}
