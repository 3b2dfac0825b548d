/*
 * Turns the course of one level into analytics events. Start subscribes to the level's end, starts
 * the stopwatch, takes the active scene's index as the level number and reports the attempt;
 * ONLevelEnd later takes the win or the loss path, and both measure the time before sending it.
 * Preference keys ending in the level number hold the first-time marks and the attempt count, so
 * these outlast the component. RunAnalyticsReport finds events by the same name prefixes, so the
 * two must change together.
 */
#include "analytics/AnalyticsTracking.h"

#include "core/EventManager.h"
#include "platform/core/Saturating.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"
#include "platform/storage/PreferenceStore.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

using Engine::AnalyticsService;
using Engine::PreferenceStore;
using Engine::ProgressionStatus;

namespace {

// `prefix` and the number in a buffer of its own: these names are longer than a string holds
// without the heap, and a level's end should not allocate.
class NumberedName {
public:
    NumberedName(std::string_view prefix, int number) {
        // Twelve bytes stay free for the number: the longest int, -2147483648, takes 11
        // characters. A prefix over 52 characters is cut rather than overrunning the buffer.
        size_t n = std::min(prefix.size(), sizeof text_ - 12);
        prefix.copy(text_, n);
        auto [end, ec] = std::to_chars(text_ + n, text_ + sizeof text_, number);
        size_ = static_cast<size_t>((ec == std::errc() ? end : text_ + n) - text_);
    }
    // The view points into this object and has no terminating zero. A temporary NumberedName lives
    // until the end of the full expression, long enough for the call it is passed to.
    [[nodiscard]] std::string_view view() const { return {text_, size_}; }

private:
    char text_[64];
    size_t size_ = 0;
};

} // namespace

void AnalyticsTracking::Start() {
    RegisterEvents();
    OnLevelStart();
    int n = world().activeSceneIndex();
    _levelNumber = n;
    _levelIndex = n;
    PreferenceStore& prefs = PreferenceStore::Shared();
    prefs.SetInt("LastLevel", n);
    // The two zeros are a fixed part of the name, not padding: level 7 gives FirstPlay007 and
    // level 12 gives FirstPlay0012.
    std::string firstPlay = "FirstPlay00" + std::to_string(_levelNumber);
    // Only the key's presence counts, not its value; once it is set, later starts of this level
    // skip the event.
    if (!prefs.HasKey(firstPlay)) {
        AnalyticsService::Shared().NewProgressionEvent(ProgressionStatus::Start,
                                                       "Level00" + std::to_string(_levelNumber));
        prefs.SetInt(firstPlay, 1);
    }
    std::string attemptKey = "Attempt Level00" + std::to_string(_levelNumber);
    // With no stored count the field's initial 0 is used, so the first attempt is sent and stored
    // as 1; a stored 4 makes this one the fifth.
    int before = prefs.HasKey(attemptKey) ? prefs.GetIntIn(attemptKey, 0, INT_MAX) : _attemptCount;
    _attemptCount = Engine::SaturatingAdd(before, 1);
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
    // The watch is stopped before it is read, so the time covers the span from OnLevelStart to the
    // level's end.
    _stopWatch.Stop();
    float seconds = static_cast<float>(_stopWatch.ElapsedSeconds());
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    _levelTime = static_cast<int>(std::nearbyint(seconds));
}

void AnalyticsTracking::OnLevelComplete() {
    MeasureLevelTime();
    PreferenceStore& prefs = PreferenceStore::Shared();
    NumberedName firstComplete("FirstComplete00", _levelNumber);
    // Guards the progression event alone; the time event below goes out on every win, which is
    // what lets the report count repeated wins.
    if (!prefs.HasKey(firstComplete.view())) {
        AnalyticsService::Shared().NewProgressionEvent(
            ProgressionStatus::Complete, NumberedName("Level00", _levelNumber).view(), _levelTime);
        prefs.SetInt(firstComplete.view(), 1);
    }
    AnalyticsService::Shared().NewDesignEvent(NumberedName("Level_Time00", _levelIndex).view(),
                                              static_cast<float>(_levelTime));
}

// Has no first-time guard, unlike the win path: every loss sends both events, one counted by the
// report as a fail and the other supplying its time.
void AnalyticsTracking::OnLevelFail() {
    MeasureLevelTime();
    AnalyticsService::Shared().NewProgressionEvent(ProgressionStatus::Fail,
                                                   NumberedName("Level00", _levelNumber).view(), _levelTime);
    AnalyticsService::Shared().NewDesignEvent(NumberedName("Fail_Level_Time00", _levelIndex).view(),
                                              static_cast<float>(_levelTime));
}
