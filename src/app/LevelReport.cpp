/*
 * Reports level ends in two steps: the bus callback only stores the outcome, and the next
 * per-frame call reads the figures from the scene, keeps them and prints a line. The total is
 * summed from the kept entries, so it covers just the ends a per-frame call has picked up.
 */
#include "app/LevelReport.h"

#include "analytics/AnalyticsTracking.h"
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "ui/CoinHandler.h"
#include "ui/Summary.h"

#include <cstdio>

void LevelReport::Attach() {
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &LevelReport::OnLevelEnd);
    // Room for this level's entry now, as its end falls in the frames whose allocations are counted.
    entries_.reserve(entries_.size() + 1);
}

void LevelReport::OnLevelEnd(bool isSuccess) {
    ended_ = true;
    won_ = isSuccess;
}

void LevelReport::AfterFrame(Engine::World& world, std::ostream& out) {
    if (!ended_) return;
    // Clearing the flag gives one line per end; two ends before this call would merge into one
    // entry with the later outcome.
    ended_ = false;
    Entry e;
    e.level = world.activeSceneIndex();
    e.won = won_;
    if (auto* analytics = world.FindObjectOfType<AnalyticsTracking>()) e.seconds = analytics->levelTime();
    if (auto* coins = world.FindObjectOfType<CoinHandler>()) e.coins = coins->pickedCoin;
    // A lost level keeps multiplier 0 and prints x0.
    if (auto* summary = world.FindObjectOfType<Summary>(true); summary && won_)
        e.multiplier = summary->multiplier;
    entries_.push_back(e);
    char line[128];
    std::snprintf(line, sizeof line, "level %2d  %-4s  time %3d s  coins %3d  multiplier x%d\n", e.level,
                  e.won ? "won" : "lost", e.seconds, e.coins, e.multiplier);
    out << line;
}

void LevelReport::PrintTotal(std::ostream& out) const {
    int won = 0, coins = 0, seconds = 0, paid = 0;
    for (const Entry& e : entries_) {
        won += e.won;
        coins += e.coins;
        seconds += e.seconds;
        // A win with 30 coins at x3 adds 90; a loss adds nothing here, though its coins still
        // count in `coins`.
        paid += e.won ? e.coins * e.multiplier : 0;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "total: %zu level ends, %d won, %zu lost, time %d s, coins %d, paid %d\n", entries_.size(),
                  won, entries_.size() - static_cast<size_t>(won), seconds, coins, paid);
    out << line;
}
