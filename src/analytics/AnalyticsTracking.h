#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Component.h"

// Reports the level's progress to the analytics service: the first start, every attempt, the
// first win and every win and loss with the level's time in whole seconds. Also stores the level
// as the one to open on the next launch. One per level scene.
class AnalyticsTracking : public Engine::Component {
public:
    void Start() override;

    void RegisterEvents();
    void OnLevelStart();
    void ONLevelEnd(bool hasWin);
    void OnLevelComplete();
    void OnLevelFail();

    [[nodiscard]] int levelTime() const { return _levelTime; }
    [[nodiscard]] int attemptCount() const { return _attemptCount; }

private:
    void MeasureLevelTime();

    Engine::Stopwatch _stopWatch; // wall clock: a paused game keeps counting
    int _levelTime = 0;           // whole seconds, set at the level's end
    int _levelIndex = 0;
    int _levelNumber = 0;
    int _attemptCount = 0;
};
