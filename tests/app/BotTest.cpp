#include "app/Bot.h"
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "core/InputHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/spline/SplinePath.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "player/PlayerController.h"
#include "road/RoadHandler.h"
#include "track/EndingMultiplier.h"
#include "track/Obstacle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using Engine::Object;
using Engine::World;

namespace {

constexpr float kFrame = 1.0f / 60;

// The game's first level with the bot at the controls.
class BotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PreferenceStore::CloseShared();
        // The tutorial's tips freeze the game; these tests watch the finger on an open road.
        Engine::PreferenceStore::Shared().SetInt("Tutorial", 1);
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::UseBuildList(world, error)) << error;
        world.System<Bot>();
        ASSERT_TRUE(world.LoadSceneNow(1, error)) << error;
        input = &world.System<Engine::Input>();
        playArea = world.FindObjectOfType<InputHandler>();
        ASSERT_NE(playArea, nullptr);
    }
    void TearDown() override { Engine::PreferenceStore::CloseShared(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Frame(kFrame);
    }
    // The finger's mechanics are clearest with nothing in the way: the bot then rides its wave.
    void WithoutCourse() {
        world.Destroy(*world.Find("Track"));
        world.Frame(kFrame);
    }
    void RunUntilStarted() {
        for (int i = 0; i < 120 && !playArea->levelStarted(); ++i)
            world.Frame(kFrame);
        ASSERT_TRUE(playArea->levelStarted());
    }
    [[nodiscard]] float Front() const {
        auto* path = world.FindObjectOfType<RoadHandler>()->object().GetComponent<Engine::SplinePath>();
        return path->GetPointWorld(path->pointCount() - 1).y;
    }

    // A button on the level's canvas, `size` pixels of the 1080 x 1920 reference across.
    struct Clicks {
        int count = 0;
        void OnClick() { ++count; }
    };
    Engine::Button& AddButton(const char* name, Vec2 anchor, Clicks& clicks) {
        Object& canvas = *world.Find("Canvas");
        Object& o = world.CreateObject(name, &canvas.transform());
        auto& rect = o.AddComponent<Engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = anchor;
        rect.sizeDelta = {360, 160};
        o.AddComponent<Engine::Image>();
        auto& button = o.AddComponent<Engine::Button>();
        button.onClick.AddListener(&clicks, &Clicks::OnClick);
        return button;
    }

    World world;
    Engine::Input* input = nullptr;
    InputHandler* playArea = nullptr;
};

TEST_F(BotTest, StartsTheLevelAMomentAfterThePromptAndShapesTheRoadWithTheSameTouch) {
    WithoutCourse();
    RunUntilStarted();
    double started = world.time().unscaledTime;
    EXPECT_GE(started, 0.5);
    EXPECT_LT(started, 0.6);
    EXPECT_TRUE(input->held());

    Frames(150); // the front rises from its resting height into the bot's wave
    float highest = 0, lowest = 6, worst = 0;
    int lifted = 0;
    for (int i = 0; i < 7 * 60; ++i) {
        world.Frame(kFrame);
        float front = Front();
        highest = std::max(highest, front);
        lowest = std::min(lowest, front);
        // The finger follows what it sees: the front lags its wave by a fraction of a second.
        float lag = 0.3f;
        worst = std::max(worst,
                         std::abs(front - Bot::WantedFrontHeight(world.time().unscaledTime - started - lag)));
        if (!input->held()) ++lifted;
    }
    EXPECT_GT(highest, 4.0f);
    EXPECT_LT(lowest, 2.0f);
    EXPECT_LT(worst, 0.8f);
    EXPECT_LT(lifted, 10); // only the odd regrip lets go
}

TEST_F(BotTest, NearTheEdgeOfTheScreenItLetsGoWithoutLeavingADragBehindAndStartsAgainInTheMiddle) {
    WithoutCourse();
    RunUntilStarted();
    // A road that barely answers the finger sends it far up and down the screen.
    world.FindObjectOfType<RoadHandler>()->sensitivity = 4000;
    int lifts = 0;
    for (int i = 0; i < 12 * 60; ++i) {
        world.Frame(kFrame);
        if (!input->wentUp()) continue;
        ++lifts;
        EXPECT_EQ(world.FindObjectOfType<RoadHandler>()->lastAxis(), 0.0f) << "frame " << i;
        world.Frame(kFrame);
        EXPECT_TRUE(input->wentDown());
        EXPECT_EQ(input->position().y, 480);
    }
    EXPECT_GT(lifts, 0);
}

TEST_F(BotTest, AfterTheRaceItPressesOnlyTheButtonThatCameUpOnceItHasSettled) {
    WithoutCourse();
    Clicks pause, next;
    AddButton("Pause", {0.85f, 0.93f}, pause);
    RunUntilStarted();
    Frames(60);
    Managers::EventManager::Instance().ONOnGameOver();
    Frames(2);
    EXPECT_FALSE(input->held()); // the skater is down: the finger lets go

    AddButton("TryAgain", {0.5f, 0.4f}, next);
    Frames(30);
    EXPECT_EQ(next.count, 0); // still looking
    Frames(60);
    EXPECT_EQ(next.count, 1);
    EXPECT_EQ(pause.count, 0);
}

TEST_F(BotTest, AGameStoppedUnderATipIsTouchedAgain) {
    RunUntilStarted();
    Frames(30);
    world.time().timeScale = 0;
    int presses = 0;
    for (int i = 0; i < 90; ++i) {
        world.Frame(kFrame);
        if (input->wentDown()) ++presses;
    }
    EXPECT_EQ(presses, 1); // lifted after a moment, then down again half a second later
    world.time().timeScale = 1;
    Frames(5);
    EXPECT_TRUE(input->held());
}

TEST_F(BotTest, AnObstacleThatComesUpAfterItsFirstLooksIsWatchedAndPassed) {
    std::string path = ::testing::TempDir() + "bot-late-obstacle.trace";
    std::string error;
    ASSERT_TRUE(world.trace().Open(path, error)) << error;
    WithoutCourse();
    RunUntilStarted();
    Frames(60); // the bot has looked at the scene many times by now
    auto* player = world.FindObjectOfType<PlayerController>();
    float z = player->transform().position().z + 20;
    Object& bar = world.CreateObject("LateBar");
    bar.transform().SetPosition({player->transform().position().x, 2.5f, z});
    bar.AddComponent<Engine::BoxCollider>().SetSize({3, 1, 1});
    bar.AddComponent<Obstacle>();
    for (int i = 0; i < 10 * 60 && player->transform().position().z < z + 5; ++i)
        world.Frame(kFrame);
    world.trace().Close();
    EXPECT_TRUE(player->isAlive);

    std::ifstream in(path);
    std::string line;
    std::vector<std::string> watched; // the course is gone: the bar is the only obstacle
    while (std::getline(in, line))
        if (line.find("\"k\":\"bot\",\"obstacle\"") != std::string::npos) watched.push_back(line);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_NE(watched[0].find("\"passed\":true,\"z\":" + std::to_string(static_cast<int>(z))),
              std::string::npos)
        << watched[0];
}

// The bot reads an obstacle's place off physics only when it has moved; one moved by hand while
// in view, behind another that the bot looks at first, is recorded where it went.
TEST_F(BotTest, AnObstacleMovedWhileInViewIsRecordedWhereItWent) {
    std::string path = ::testing::TempDir() + "bot-moved-obstacle.trace";
    std::string error;
    ASSERT_TRUE(world.trace().Open(path, error)) << error;
    WithoutCourse();
    RunUntilStarted();
    auto* player = world.FindObjectOfType<PlayerController>();
    float x = player->transform().position().x, z = player->transform().position().z;
    Object* bars[2] = {};
    for (int i = 0; i < 2; ++i) {
        bars[i] = &world.CreateObject(i == 0 ? "StillBar" : "MovedBar");
        bars[i]->transform().SetPosition({x + (i == 0 ? 8.0f : 0.0f), 2.5f, z + 24});
        bars[i]->AddComponent<Engine::BoxCollider>().SetSize({3, 1, 1});
        bars[i]->AddComponent<Obstacle>();
    }
    Frames(20);
    bars[1]->transform().SetPosition({x, 2.5f, z + 30});
    for (int i = 0; i < 10 * 60 && player->transform().position().z < z + 35; ++i)
        world.Frame(kFrame);
    world.trace().Close();

    std::ifstream in(path);
    std::string line, moved;
    while (std::getline(in, line))
        if (line.find("\"k\":\"bot\",\"obstacle\"") != std::string::npos &&
            line.find("\"z\":" + std::to_string(static_cast<int>(z + 24))) == std::string::npos)
            moved = line;
    EXPECT_NE(moved.find("\"z\":" + std::to_string(static_cast<int>(z + 30))), std::string::npos) << moved;
}

// Heights of the road for one obstacle shape, the skater standing 1.6 tall on it.
struct ClearCase {
    const char* what;
    std::vector<ObstacleWatch::Span> spans;
    float current;
    float lowest, highest; // where the chosen height must fall
};

TEST(ObstacleWatchClearHeight, GoesOverOrUnderWhicheverLeavesRoomAndStaysNearestWhereItIs) {
    const ClearCase cases[] = {
        {"nothing in the way keeps the height", {}, 2.5f, 2.5f, 2.5f},
        {"a low wall is jumped", {{-1.6f, 2.2f}}, 1.0f, 2.9f, 5.7f},
        {"a hanging wall is ducked", {{4.4f, 10.0f}}, 4.0f, 0.3f, 2.1f},
        {"a bar between: under from below", {{4.4f, 5.2f}}, 1.0f, 0.3f, 2.1f},
        {"a bar between: over from above", {{2.0f, 2.6f}}, 5.0f, 3.3f, 5.7f},
        {"a swing low in the lane is cleared from above", {{2.4f, 3.0f}, {3.0f, 4.6f}}, 3.0f, 5.3f, 5.7f},
        // Nothing gives enough room: the most there is, at the top of the band.
        {"a tight squeeze takes the most room", {{-5, 0.5f}, {7.5f, 9}}, 3.0f, 3.0f, 5.7f},
    };
    for (const ClearCase& c : cases) {
        float h =
            ObstacleWatch::ClearHeight(c.spans.data(), static_cast<int>(c.spans.size()), c.current, 1.6f);
        EXPECT_GE(h, c.lowest - 1e-3f) << c.what;
        EXPECT_LE(h, c.highest + 1e-3f) << c.what;
    }
}

// The height by its definition: every height of the band measured against every span.
float ClearHeightByEveryRoom(const std::vector<ObstacleWatch::Span>& spans, float current) {
    const int count = static_cast<int>(spans.size());
    std::vector<float> rooms;
    float best = -std::numeric_limits<float>::infinity();
    for (float h = ObstacleWatch::kLowestRoad; h <= ObstacleWatch::kHighestRoad + 1e-4f; h += 0.05f) {
        rooms.push_back(ObstacleWatch::Room(spans.data(), count, h, 1.6f));
        best = std::max(best, rooms.back());
    }
    float enough = std::min(best, 0.7f), chosen = current, nearest = std::numeric_limits<float>::infinity();
    float h = ObstacleWatch::kLowestRoad;
    for (size_t i = 0; i < rooms.size(); ++i, h += 0.05f)
        if (rooms[i] >= enough - 1e-4f && std::abs(h - current) < nearest) {
            nearest = std::abs(h - current);
            chosen = h;
        }
    return chosen;
}

// Swings sampled at many moments: spans of one size sliding, spans inside others, repeats, ties.
TEST(ObstacleWatchClearHeight, PicksTheHeightThatEveryHeightsRoomAgainstEverySpanPicks) {
    // Room just short of enough at one height and a little more a step above, both within a
    // hair of enough: the nearer one is picked, as nothing has room enough.
    float h1 = ObstacleWatch::kLowestRoad;
    for (int i = 0; i < 54; ++i)
        h1 += 0.05f;
    const std::vector<ObstacleWatch::Span> shy = {{-100, h1 - 0.69988f}, {h1 + 0.05f + 1.6f + 0.69997f, 100}};
    EXPECT_EQ(ObstacleWatch::ClearHeight(shy.data(), 2, h1 - 0.01f, 1.6f), h1);
    EXPECT_EQ(ClearHeightByEveryRoom(shy, h1 - 0.01f), h1);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-2, 8), size(0.05f, 4), current(0, 6);
    int roomy = 0, tight = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<ObstacleWatch::Span> spans;
        int count = static_cast<int>(random() % 49);
        float slide = size(random);
        for (int i = 0; i < count; ++i) {
            float low = at(random);
            switch (random() % 4) {
            case 0:
                spans.push_back({low, low + slide});
                break; // one shape moving
            case 1:
                spans.push_back({low, low + size(random)});
                break; // any span
            case 2:
                if (!spans.empty()) {
                    spans.push_back(spans[random() % spans.size()]);
                    break;
                }
                [[fallthrough]];
            default: // inside or around one already there, or sharing an end with it
                if (spans.empty()) {
                    spans.push_back({low, low + 1});
                    break;
                }
                ObstacleWatch::Span s = spans[random() % spans.size()];
                float d = size(random) * 0.2f;
                spans.push_back(random() % 2 ? ObstacleWatch::Span{s.low + d, s.high}
                                             : ObstacleWatch::Span{s.low - d, s.high + d});
            }
        }
        // Also halfway between two of the heights measured, where the nearer one is a tie.
        float now = round % 3
                        ? current(random)
                        : ObstacleWatch::kLowestRoad + 0.05f * static_cast<float>(random() % 108) + 0.025f;
        float expected = ClearHeightByEveryRoom(spans, now);
        float got = ObstacleWatch::ClearHeight(spans.data(), count, now, 1.6f);
        ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected)) << "round " << round;
        ++(ObstacleWatch::Room(spans.data(), count, expected, 1.6f) >= 0.7f ? roomy : tight);
    }
    // The rounds met both outcomes: a height with room enough, and the roomiest of tight ones.
    EXPECT_GT(roomy, 300);
    EXPECT_GT(tight, 300);
}

// Kept rooms answer as a fresh climb does, bit for bit, whatever changes from call to call.
TEST(ObstacleWatchClearHeight, KeptRoomsAnswerAsAFreshClimbWhateverChanges) {
    using Spans = std::vector<ObstacleWatch::Span>;
    struct Call {
        Spans spans;
        float current, body;
    };
    const Call calls[] = {
        {{{2.0f, 2.6f}}, 5.0f, 1.6f},
        {{{2.0f, 2.6f}}, 1.0f, 1.6f},               // only the front's height moves
        {{{2.0f, 2.7f}}, 1.0f, 1.6f},               // the span moves
        {{{2.0f, 2.7f}}, 1.0f, 2.4f},               // a taller skater
        {{{2.0f, 2.7f}, {4.4f, 5.2f}}, 1.0f, 2.4f}, // one more span
        {{{2.0f, 2.7f}}, 1.0f, 2.4f},               // and one fewer
        {{}, 3.1f, 1.6f},
        {{{-0.0f, 0.9f}}, 3.1f, 1.6f},
        {{{0.0f, 0.9f}}, 3.1f, 1.6f},
    };
    ObstacleWatch::KeptClearHeight kept;
    for (const Call& c : calls) {
        int count = static_cast<int>(c.spans.size());
        float fresh = ObstacleWatch::ClearHeight(c.spans.data(), count, c.current, c.body);
        EXPECT_EQ(std::bit_cast<uint32_t>(kept(c.spans.data(), count, c.current, c.body)),
                  std::bit_cast<uint32_t>(fresh));
    }
}

TEST_F(BotTest, OnTheFirstLevelItGetsPastEveryObstacleInViewAndReachesTheWall) {
    RunUntilStarted();
    int passed = 0;
    for (int i = 0; i < 60 * 60 && !world.FindObjectOfType<EndingMultiplier>()->isActive; ++i) {
        world.Frame(kFrame);
        ASSERT_TRUE(world.FindObjectOfType<PlayerController>()->isAlive) << "down at frame " << i;
    }
    EXPECT_TRUE(world.FindObjectOfType<EndingMultiplier>()->isActive); // the player won the race
    // Every obstacle of the course is behind the skater, none of them touched.
    float z = world.FindObjectOfType<PlayerController>()->transform().position().z;
    std::vector<Obstacle*> obstacles;
    for (Object* root : world.SceneRoots())
        root->GetComponentsInChildren(obstacles);
    ASSERT_FALSE(obstacles.empty());
    for (Obstacle* o : obstacles) {
        EXPECT_LT(o->transform().position().z, z);
        EXPECT_TRUE(o->object().GetComponent<Engine::Collider>()->enabled()) << o->object().Path();
        ++passed;
    }
    EXPECT_EQ(passed, static_cast<int>(obstacles.size()));
}

} // namespace
