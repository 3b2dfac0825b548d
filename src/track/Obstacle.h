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

    // Its local height at game time `time`, from its sweep's rhythm; what it holds now for a kind
    // that does not sweep.
    [[nodiscard]] float LocalHeightAt(double time) const;

    static constexpr float kSweepTop = 3;
    static constexpr float kSweepBottom = -5;

private:
    void SetRandomPosition();
    void Move();

    double startedAt_ = 0; // game seconds when the sweep's first leg began counting
    float period_ = 0;     // seconds of one leg of the sweep
    float startHeight_ = 0;
};
