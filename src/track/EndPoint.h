#pragma once

#include "track/Interactable.h"

// The line that decides the race. It announces itself 0.1 s after its start step, long before
// the first touch, so both racers can measure their way to it. The first racer to touch it wins:
// its collider goes off with that touch, so the second arrival does nothing.
class EndPoint : public Interactable {
public:
    void Start() override;

    // Raises OnWinCondition.
    void OnPlayerContact() override;
    // Raises OnOpponentWin.
    void OnOpponentContact() override;

    void SetEndPoint();
};
