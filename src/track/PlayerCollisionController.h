#pragma once

#include "platform/core/Component.h"

// The player's side of the contact protocol (see Interactable.h). It sits on the player object,
// beside the player's controller, rigid body and collider, and hands every trigger entry with an
// interactable to that interactable, which decides what the touch means. Other contacts are
// ignored.
class PlayerCollisionController : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
};
