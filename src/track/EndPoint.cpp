/*
 * Passes the finish line's object to the bus shortly after the start, then turns a racer's touch
 * into the race's result, after the base class has handled the contact.
 */
#include "track/EndPoint.h"

#include "core/EventManager.h"
#include "platform/sequence/Invoker.h"

void EndPoint::Start() {
    Interactable::Start();
    Engine::Invoke(*this, "SetEndPoint", &EndPoint::SetEndPoint, 0.1f);
}

void EndPoint::OnPlayerContact() {
    Interactable::OnPlayerContact();
    Managers::EventManager::Instance().ONOnWinCondition();
}

void EndPoint::OnOpponentContact() {
    Interactable::OnOpponentContact();
    Managers::EventManager::Instance().ONOnOpponentWin();
}

void EndPoint::SetEndPoint() {
    Managers::EventManager::Instance().ONOnSetEndPoint(object());
}
