#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

class ContentReport;

// Base of what the racers touch on the course: obstacles, pickups and the end point. An
// interactable never looks for a racer. The racers' collision components call it on a trigger
// entry, following this contact protocol:
//   - the player's (PlayerCollisionController) calls OnPlayerContact() on every kind alike;
//   - the opponent's calls its own controller's Death() on an Obstacle and leaves the obstacle
//     alone; on any other kind it calls OnOpponentContact(), then speeds its road up if the
//     interactable is a boost Collectible.
// Either call turns the interactable's own collider off for good, so it never reacts to a racer
// again; that is what makes the first arrival at the end point the winner. Subclasses call the
// base operation first.
class Interactable : public Engine::Component {
public:
    static void Validate(const Interactable& interactable, ContentReport& report);

    void Start() override;

    virtual void OnPlayerContact();
    virtual void OnOpponentContact();

protected:
    Engine::Weak<Engine::Collider> col; // the trigger on this object, taken on start

private:
    void TurnOffCollider();
};
