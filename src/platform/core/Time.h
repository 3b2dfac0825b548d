#pragma once

#include <cstdint>

namespace Engine {

// The world's clock. Game time is unscaled time times `timeScale`; a scale of 0 runs no physics
// step and freezes every game-time wait. Inside a physics step `deltaTime` reads the step length.
struct Time {
    float deltaTime = 0;         // game seconds of the current frame or physics step
    float unscaledDeltaTime = 0; // wall (or fixed, headless) seconds of the current frame
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;         // game seconds since the run began
    double unscaledTime = 0; // seconds since the run began, whatever the scale
    double fixedTime = 0;    // game seconds at the start of the current physics step
    int64_t frameCount = 0;
    int64_t physicsStepCount = 0;
    int targetFrameRate = 60;
    // Bounds the physics steps of one slow frame, so a stall does not snowball.
    int maxPhysicsStepsPerFrame = 8;
    bool inPhysicsStep = false;
};

} // namespace Engine
