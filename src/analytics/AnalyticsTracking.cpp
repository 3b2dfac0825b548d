#include "analytics/AnalyticsTracking.h"

#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"
#include "platform/storage/PreferenceStore.h"

#include <cmath>
#include <string>

using Engine::AnalyticsService;
using Engine::PreferenceStore;
using Engine::ProgressionStatus;

void AnalyticsTracking::Start() {
    RegisterEvents();
    OnLevelStart();
    int n = world().activeSceneIndex();
    _levelNumber = n;
    _levelIndex = n;
    PreferenceStore& prefs = PreferenceStore::Shared();
    prefs.SetInt("LastLevel", n);
    std::string firstPlay = "FirstPlay00" + std::to_string(_levelNumber);
    if (!prefs.HasKey(firstPlay)) {
        AnalyticsService::Shared().NewProgressionEvent(ProgressionStatus::Start,
                                                       "Level00" + std::to_string(_levelNumber));
        prefs.SetInt(firstPlay, 1);
    }
    std::string attemptKey = "Attempt Level00" + std::to_string(_levelNumber);
    _attemptCount = (prefs.HasKey(attemptKey) ? prefs.GetInt(attemptKey) : _attemptCount) + 1;
    AnalyticsService::Shared().NewDesignEvent(attemptKey, static_cast<float>(_attemptCount));
    prefs.SetInt(attemptKey, _attemptCount);
}

void AnalyticsTracking::RegisterEvents() {
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &AnalyticsTracking::ONLevelEnd);
}

void AnalyticsTracking::OnLevelStart() {
    _stopWatch.Start();
}

void AnalyticsTracking::ONLevelEnd(bool hasWin) {
    if (hasWin)
        OnLevelComplete();
    else
        OnLevelFail();
}

void AnalyticsTracking::MeasureLevelTime() {
    _stopWatch.Stop();
    float seconds = static_cast<float>(_stopWatch.ElapsedSeconds());
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    _levelTime = static_cast<int>(std::nearbyint(seconds));
}

void AnalyticsTracking::OnLevelComplete() {
    MeasureLevelTime();
    PreferenceStore& prefs = PreferenceStore::Shared();
    std::string firstComplete = "FirstComplete00" + std::to_string(_levelNumber);
    if (!prefs.HasKey(firstComplete)) {
        AnalyticsService::Shared().NewProgressionEvent(ProgressionStatus::Complete,
                                                       "Level00" + std::to_string(_levelNumber), _levelTime);
        prefs.SetInt(firstComplete, 1);
    }
    AnalyticsService::Shared().NewDesignEvent("Level_Time00" + std::to_string(_levelIndex),
                                              static_cast<float>(_levelTime));
}

void AnalyticsTracking::OnLevelFail() {
    MeasureLevelTime();
    AnalyticsService::Shared().NewProgressionEvent(ProgressionStatus::Fail,
                                                   "Level00" + std::to_string(_levelNumber), _levelTime);
    AnalyticsService::Shared().NewDesignEvent("Fail_Level_Time00" + std::to_string(_levelIndex),
                                              static_cast<float>(_levelTime));
}
