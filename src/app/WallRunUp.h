#pragma once

#include "platform/core/Random.h"

#include <optional>

namespace Engine {
class World;
} // namespace Engine

class BotScene;
class PlayerController;

// How the bot rides into the wall of multipliers: it aims for one of the panels it can reach, a
// pick of its own that varies with the seed, and when it is well ahead of the opponent it may
// take a steep run-up that flies over the road's top into the upper panels.
class WallRunUp {
public:
    WallRunUp(Engine::World& world, BotScene& scene);

    // The height the road's front should be laid at for the wall, once the wall is in view and
    // no obstacle is left ahead; none before.
    [[nodiscard]] std::optional<float> WantedHeight(const PlayerController& player, float frontZ);
    // Climbing into the upper panels, faster than the road is ridden otherwise.
    [[nodiscard]] bool launching() const { return launch_; }
    // A new level: no panel picked yet.
    void Forget();

private:
    // Far enough ahead of the opponent, as the screen shows it, for a run-up at the wall.
    [[nodiscard]] bool TimeToSpare(const PlayerController& player) const;

    Engine::World& world_;
    BotScene& scene_;
    Engine::Random random_; // the bot's own draws, so the game's draws stay as they are
    int wantedPanel_ = -1;  // the wall panel aimed at in this level
    bool launch_ = false;   // flying into an upper panel from a steep run-up
};
