/*
 * Collects a won level's score from the scene's objects, reports it, and only then opens the
 * popup; a loss skips straight to opening it.
 */
#include "ui/LeaderboardPopup.h"

#include "analytics/AnalyticsTracking.h"
#include "platform/core/World.h"
#include "platform/services/Leaderboard.h"
#include "ui/Easings.h"
#include "ui/Summary.h"

namespace UI {

void ShowLeaderboardPopup(Engine::World& world, bool success) {
    Engine::Leaderboard& board = Engine::Leaderboard::Instance();
    if (success) {
        Engine::Leaderboard::Score score;
        score.level = world.activeSceneIndex();
        // Without a tracker in the scene, the score's seconds keep their initial value.
        if (const auto* tracking = world.FindObjectOfType<AnalyticsTracking>())
            score.seconds = tracking->levelTime();
        if (const auto* summary = world.FindObjectOfType<Summary>()) score.coins = summary->Reward();
        board.ReportScore(score);
    }
    board.Show(success);
}

float PopInScale(float seconds) {
    // Doubling maps 0 to 0.5 s onto the curve's 0 to 1, so 0.25 s is its midpoint.
    return Easings::easeOutBack(0, 1, seconds * 2, 1.5f);
}

} // namespace UI
