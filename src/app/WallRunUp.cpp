#include "app/WallRunUp.h"

#include "app/BotScene.h"
#include "app/ObstacleWatch.h"
#include "opponent/OpponentController.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "player/PlayerController.h"
#include "track/EndPoint.h"
#include "track/EndingMultiplier.h"

#include <algorithm>

namespace {

constexpr float kLowestRoad = ObstacleWatch::kLowestRoad;
constexpr float kHighestRoad = ObstacleWatch::kHighestRoad;
constexpr float kRunUp = 10;        // units before the line where the run-up's climb begins
constexpr float kShortRunUp = 5;    // the same for the panel below the top
constexpr float kSpareLead = 20;    // units ahead of the opponent that leave time for a run-up
constexpr float kBodyMiddle = 0.8f; // height of the skater's middle above its feet

} // namespace

// The bot's generator starts where the run's seed put the game's, without drawing from it.
WallRunUp::WallRunUp(Engine::World& world, BotScene& scene)
    : world_(world), scene_(scene), random_(world.random()) {}

void WallRunUp::Forget() {
    wantedPanel_ = -1;
    launch_ = false;
}

std::optional<float> WallRunUp::WantedHeight(const PlayerController& player, float frontZ) {
    scene_.Index();
    auto* wall = scene_.wall();
    if (!wall || wall->transform().childCount() == 0 ||
        wall->transform().position().z <= frontZ - ObstacleWatch::kFrontTail ||
        !scene_.InView(wall->transform().position()))
        return std::nullopt;
    const Engine::Transform& t = wall->transform();
    if (wantedPanel_ < 0 && TimeToSpare(player)) {
        // Well ahead, a skilled player has room for the run-up that flies over the road's top
        // into the upper panels, and takes it in some of its wins.
        launch_ = random_.Int(0, 2) == 0;
        if (launch_) {
            wantedPanel_ = t.childCount() - 1 - random_.Int(0, 2);
            Engine::Trace& trace = world_.trace();
            if (trace.Enabled()) trace.Begin("bot").Int("panel", wantedPanel_).Bool("launch", true);
        }
    }
    if (launch_) {
        // Low first, then the steepest climb from the run-up on through the line.
        auto* end = scene_.endPoint();
        float line = end ? end->transform().position().z : t.position().z;
        float runUp = wantedPanel_ >= t.childCount() - 1 ? kRunUp : kShortRunUp;
        return frontZ < line - runUp ? kLowestRoad + 0.5f : kHighestRoad + 3;
    }
    if (wantedPanel_ < 0) {
        // The panels the skater can reach on the road; higher ones are picked more often.
        int reachable[8], weights = 0, count = 0;
        for (int i = 0; i < t.childCount() && count < 8; ++i) {
            float h = t.GetChild(i)->position().y - kBodyMiddle;
            if (h < kLowestRoad - 1.2f || h > kHighestRoad + 0.5f) continue;
            reachable[count++] = i;
            weights += i + 1;
        }
        int draw = random_.Int(0, std::max(weights, 1));
        wantedPanel_ = count > 0 ? reachable[count - 1] : 0;
        for (int k = 0; k < count; ++k) {
            draw -= reachable[k] + 1;
            if (draw < 0) {
                wantedPanel_ = reachable[k];
                break;
            }
        }
        Engine::Trace& trace = world_.trace();
        if (trace.Enabled()) trace.Begin("bot").Int("panel", wantedPanel_);
    }
    int panel = std::min(wantedPanel_, t.childCount() - 1);
    return std::clamp(t.GetChild(panel)->position().y - kBodyMiddle, kLowestRoad, kHighestRoad);
}

bool WallRunUp::TimeToSpare(const PlayerController& player) const {
    auto* opponent = scene_.opponent();
    return !opponent || !opponent->isAlive ||
           opponent->transform().position().z < player.transform().position().z - kSpareLead;
}
