#pragma once

#include "platform/core/FrameSystem.h"

#include <cstdint>
#include <vector>

namespace Engine {
class World;
} // namespace Engine

class PlayerCollisionController;

// Takes the player's racer out of the opponent's way for `sim --solo`: the player's body touches
// nothing, so it can neither fall nor reach the end point, and only the opponent's own ride ends
// its race. How often the opponent finishes alone measures its AI against a course.
class SoloRide : public Engine::FrameSystem {
public:
    explicit SoloRide(Engine::World& world) : world_(world) { found_.reserve(8); }

    void BeginFrame() override;

private:
    Engine::World& world_;
    uint64_t seenVersion_ = ~uint64_t{0};
    std::vector<PlayerCollisionController*> found_;
};
