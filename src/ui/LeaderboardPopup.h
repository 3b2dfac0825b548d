#pragma once

namespace Engine {
class World;
}

namespace UI {

// Opens the leaderboard popup for the level that just ended. A win enters the level's score
// first: the time that analytics measured and the coins that the summary paid.
void ShowLeaderboardPopup(Engine::World& world, bool success);

// The end screens' pop-in: easeOutBack over half a second, overshooting by 1.5.
[[nodiscard]] float PopInScale(float seconds);

} // namespace UI
