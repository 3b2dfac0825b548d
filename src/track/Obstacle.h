#pragma once

#include "track/Interactable.h"
#include "track/ObstacleType.h"

// A part of an obstacle template that knocks the player down. It takes its kind from the
// ObstacleParent at the template's root (the nearest one above it), on start. A `moving` one
// starts at a random height and then sweeps its local y between 3 and -5 for as long as it
// lives, from the level's first frame on, whoever hits it.
class Obstacle : public Interactable {
public:
    ObstacleType type = ObstacleType::stable;

    static void Validate(const Obstacle& obstacle, ContentReport& report);

    void Start() override;

    // Collider off, then the haptic peek and the hit sound, then OnGameOver.
    void OnPlayerContact() override;

private:
    void SetRandomPosition();
    void Move();
};
