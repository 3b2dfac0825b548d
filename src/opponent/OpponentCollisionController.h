#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

class OpponentController;
class OpponentRoadHandler;

// The opponent's side of the contact protocol (see Interactable.h), on the object whose trigger
// contacts stand for the opponent's body. An obstacle kills the opponent and is left alone, its
// collider still on; anything else gets its opponent contact, and a boost pickup then speeds the
// opponent's road up. Contacts with objects that are not interactables are ignored.
class OpponentCollisionController : public Engine::Component {
public:
    Engine::Weak<OpponentController> controller;
    Engine::Weak<OpponentRoadHandler> roadHandler;

    static void Describe(Engine::FieldList<OpponentCollisionController>& f);

    void OnTriggerEnter(Engine::Collider& other) override;
};
