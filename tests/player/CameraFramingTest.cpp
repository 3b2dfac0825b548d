#include "app/Bot.h"
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "platform/storage/PreferenceStore.h"
#include "player/PlayerController.h"
#include "track/Collectible.h"
#include "track/Obstacle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

// Whole bot races of every level, watched through the main camera with the renderer's own
// projection: where the skater's feet land on the screen in every racing frame, how much of the
// screen the nearest coin or obstacle takes, and whether the skater stays in frame from the win
// to the summary. The figures of each level go to the test's output.

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr double kMostSeconds = 150; // a race that has not ended by then is a failure of its own

// The band the feet must stay in while racing: the lower half, within 15 percent of the width
// from the middle.
constexpr float kBandTop = 0.5f;
constexpr float kBandHalfWidth = 0.15f;
// The most of the screen that one coin or boost, or one obstacle, may take as it goes by (its box
// as the camera sees it, so a little more than its shape). An obstacle that the skater passes
// under still shows overhead; a coin that passes close to the camera is not drawn.
constexpr float kMostCoinShare = 0.35f;
constexpr int kLongestHiddenFrames = 6; // a tenth of a second
constexpr float kMostObstacleShare = 0.55f;

// Hears the moments the watch needs from the bus.
struct RaceEnd : Engine::Component {
    bool won = false, summary = false, ended = false;
    void Start() override {
        Managers::EventManager& bus = Managers::EventManager::Instance();
        bus.OnWinCondition.Subscribe(this, &RaceEnd::OnWin);
        bus.OnShowSummary.Subscribe(this, &RaceEnd::OnSummary);
        bus.ONLevelEnd.Subscribe(this, &RaceEnd::OnLevelEnd);
    }
    void OnWin() { won = true; }
    void OnSummary() { summary = true; }
    void OnLevelEnd(bool) { ended = true; }
};

// The share of the screen that a box covers, as the camera sees it: the part of the box in front
// of the near plane, projected, its bounding rectangle cut to the screen.
float ScreenShare(const Engine::Camera& camera, const Engine::Bounds& b, float aspect) {
    Vec3 lo = b.min(), hi = b.max();
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[static_cast<size_t>(i)] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    std::array<Engine::ViewportPoint, 8> seen;
    for (size_t i = 0; i < 8; ++i)
        seen[i] = camera.WorldToViewportPoint(corners[i], aspect);
    float nearPlane = camera.nearClipPlane;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    auto take = [&](Vec3 p) {
        Engine::ViewportPoint v = camera.WorldToViewportPoint(p, aspect);
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    };
    for (size_t i = 0; i < 8; ++i) {
        if (seen[i].depth >= nearPlane) take(corners[i]);
        // Where an edge crosses the near plane.
        for (size_t bit : {1u, 2u, 4u}) {
            size_t j = i ^ bit;
            if (j < i) continue;
            float a = seen[i].depth - nearPlane, c = seen[j].depth - nearPlane;
            if ((a < 0) == (c < 0)) continue;
            float t = a / (a - c);
            take(corners[i] + (corners[j] - corners[i]) * t);
        }
    }
    if (x1 < x0) return 0;
    float w = std::clamp(x1, 0.0f, 1.0f) - std::clamp(x0, 0.0f, 1.0f);
    float h = std::clamp(y1, 0.0f, 1.0f) - std::clamp(y0, 0.0f, 1.0f);
    return std::max(w, 0.0f) * std::max(h, 0.0f);
}

// Whether the segment from `from` to `to` passes through the box, leaving out its first `skip`
// units (what the near plane cuts away).
bool Crosses(Vec3 from, Vec3 to, const Engine::Bounds& b, float skip) {
    Vec3 d = to - from;
    float length = d.Length();
    if (length <= skip) return false;
    float t0 = skip / length, t1 = 1;
    const float o[3] = {from.x, from.y, from.z}, v[3] = {d.x, d.y, d.z};
    const Vec3 lo = b.min(), hi = b.max();
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(v[i]) < 1e-7f) {
            if (o[i] < l[i] || o[i] > h[i]) return false;
            continue;
        }
        float a = (l[i] - o[i]) / v[i], c = (h[i] - o[i]) / v[i];
        t0 = std::max(t0, std::min(a, c));
        t1 = std::min(t1, std::max(a, c));
        if (t0 > t1) return false;
    }
    return true;
}

struct Figures {
    int racingFrames = 0, outOfBand = 0;
    float lowX = 1, highX = 0, lowY = 1, highY = 0;
    float nearDepth = std::numeric_limits<float>::max(), farDepth = 0;
    float widestShare = 0, widestCoin = 0;
    int hidden = 0; // racing frames with an obstacle between the camera and the skater
    int hiddenRun = 0, longestHidden = 0; // consecutive ones
    float nearestZ = std::numeric_limits<float>::max(), farthestZ = 0; // skater ahead of the camera
    std::string widest;
    double widestAt = 0, widestCoinAt = 0;
    int endingFrames = 0, endingOff = 0;
    bool won = false;
};

class CameraFraming : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Engine::PreferenceStore::CloseShared();
        // The tips stop the game; these races are watched without them.
        Engine::PreferenceStore::Shared().SetInt("Tutorial", 1);
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::UseBuildList(world, error)) << error;
        world.System<Bot>();
        ASSERT_TRUE(world.LoadSceneNow(GetParam(), error)) << error;
        end = &world.CreateObject("RaceEnd").AddComponent<RaceEnd>();
    }
    void TearDown() override { Engine::PreferenceStore::CloseShared(); }

    Engine::World world;
    RaceEnd* end = nullptr;
};

TEST_P(CameraFraming, TheSkaterStaysInItsBandAndNothingFillsTheView) {
    Engine::Input& input = world.System<Engine::Input>();
    float aspect = static_cast<float>(input.screenWidth()) / static_cast<float>(input.screenHeight());
    auto* player = world.FindObjectOfType<PlayerController>();
    ASSERT_NE(player, nullptr);
    Engine::Object& skater = player->transform().GetChild(0)->object();
    Engine::Object* body = &skater.transform().GetChild(0)->object(); // the ragdoll's chest

    std::vector<Obstacle*> obstacles;
    std::vector<Collectible*> collectibles;
    world.FindObjectsOfType(obstacles);
    world.FindObjectsOfType(collectibles);
    std::vector<Engine::Collider*> things;
    for (auto* o : obstacles)
        if (auto* c = o->object().GetComponent<Engine::Collider>()) things.push_back(c);
    for (auto* o : collectibles)
        if (auto* c = o->object().GetComponent<Engine::Collider>()) things.push_back(c);
    ASSERT_FALSE(things.empty());

    Figures f;
    bool settled = false; // the view has come from the intro camera to the race's own
    for (double t = 0; t < kMostSeconds && !end->ended; t += kFrame) {
        world.Frame(kFrame);
        const Engine::Camera* camera = Engine::Camera::Main(world);
        ASSERT_NE(camera, nullptr);
        const auto* brain = camera->object().GetComponent<Engine::CameraBrain>();
        ASSERT_NE(brain, nullptr);
        bool racing = player->isGameStarted && player->isAlive && !player->isOnEndingSequence;
        if (racing && !settled) settled = !brain->isBlending();
        if (racing && settled) {
            ++f.racingFrames;
            Engine::ViewportPoint feet = camera->WorldToViewportPoint(skater.transform().position(), aspect);
            f.lowX = std::min(f.lowX, feet.x), f.highX = std::max(f.highX, feet.x);
            f.lowY = std::min(f.lowY, feet.y), f.highY = std::max(f.highY, feet.y);
            f.nearDepth = std::min(f.nearDepth, feet.depth), f.farDepth = std::max(f.farDepth, feet.depth);
            bool inBand = feet.depth > camera->nearClipPlane && feet.y >= 0 && feet.y <= kBandTop &&
                          std::abs(feet.x - 0.5f) <= kBandHalfWidth;
            if (!inBand) ++f.outOfBand;
            float ahead = skater.transform().position().z - camera->transform().position().z;
            f.nearestZ = std::min(f.nearestZ, ahead), f.farthestZ = std::max(f.farthestZ, ahead);
            Vec3 eye = camera->transform().position(), chest = body->transform().position();
            bool hiddenNow = false;
            for (Engine::Collider* c : things) {
                if (!c->enabled() || !c->object().activeInHierarchy()) continue;
                Engine::Bounds b = c->bounds();
                bool coin = c->object().GetComponent<Collectible>() != nullptr;
                // Coins and boosts are balls: their radius is the sphere's, not the box's corner.
                if (camera->CullsNear(b.center, coin ? b.extents.x : b.extents.Length())) continue;
                if (!coin && Crosses(eye, chest, b, camera->nearClipPlane)) hiddenNow = true;
                float share = ScreenShare(*camera, b, aspect);
                if (coin && share > f.widestCoin) {
                    f.widestCoin = share;
                    f.widestCoinAt = t;
                }
                if (share > f.widestShare) {
                    f.widestShare = share;
                    f.widest = c->object().name;
                    f.widestAt = t;
                }
            }
            if (hiddenNow) ++f.hidden;
            f.hiddenRun = hiddenNow ? f.hiddenRun + 1 : 0;
            f.longestHidden = std::max(f.longestHidden, f.hiddenRun);
        }
        if (end->won && !end->summary) {
            ++f.endingFrames;
            Engine::ViewportPoint v = camera->WorldToViewportPoint(body->transform().position(), aspect);
            if (!v.OnScreen(camera->nearClipPlane, camera->farClipPlane)) ++f.endingOff;
        }
    }
    f.won = end->won;
    std::printf("level %2d: %s, %d racing frames, skater %.1f..%.1f ahead, feet x %.3f..%.3f y %.3f..%.3f "
                "depth %.1f..%.1f, %d out of band, %d hidden; widest %s %.2f at %.2f s, coin %.2f at %.2f s; "
                "%d ending frames, %d with the skater off screen\n",
                GetParam(), f.won ? "won" : "lost", f.racingFrames, f.nearestZ, f.farthestZ, f.lowX, f.highX,
                f.lowY, f.highY, f.nearDepth, f.farDepth, f.outOfBand, f.hidden, f.widest.c_str(),
                f.widestShare, f.widestAt, f.widestCoin, f.widestCoinAt, f.endingFrames, f.endingOff);

    ASSERT_TRUE(end->ended) << "the race did not end";
    EXPECT_GT(f.racingFrames, 480); // at least eight seconds of racing were watched
    EXPECT_EQ(f.outOfBand, 0);
    // A roof's front edge may cross the view for a blink as the skater dives under it, no longer.
    EXPECT_LE(f.longestHidden, kLongestHiddenFrames);
    EXPECT_LE(f.widestCoin, kMostCoinShare);
    EXPECT_LE(f.widestShare, std::max(kMostObstacleShare, kMostCoinShare)) << f.widest;
    if (f.won) {
        EXPECT_GT(f.endingFrames, 30);
        EXPECT_EQ(f.endingOff, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CameraFraming, ::testing::Range(1, 13));

} // namespace
