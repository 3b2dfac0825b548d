/*
 * Gives both racers' contacts one shared effect: the trigger collider cached in Start is disabled.
 * Validate reports a collider that is missing or is not a trigger.
 */
#include "track/Interactable.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "track/ContentValidator.h"

void Interactable::Validate(const Interactable& interactable, ContentReport& report) {
    const Engine::Collider* collider = interactable.object().GetComponent<Engine::Collider>();
    if (!collider)
        report.Breach(interactable.object(), "an interactable needs a trigger collider on its own object");
    else if (!collider->isTrigger())
        report.Breach(interactable.object(),
                      "the collider of an interactable must be a trigger: racers meet it by trigger entry");
}

void Interactable::Start() {
    col = Engine::WeakRef(object().GetComponent<Engine::Collider>());
}

void Interactable::OnPlayerContact() {
    TurnOffCollider();
}

void Interactable::OnOpponentContact() {
    TurnOffCollider();
}

void Interactable::TurnOffCollider() {
    // Before Start, or once the collider is gone, col yields null and the contact changes nothing.
    if (Engine::Collider* c = col.Get()) c->SetEnabled(false);
}
