#include "core/EventManager.h"
#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "player/PlayerController.h"
#include "track/CoinStack.h"
#include "track/Collectible.h"
#include "track/ContentValidator.h"
#include "track/EndingMultiplier.h"
#include "track/LevelGenerator.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"
#include "track/PlayerCollisionController.h"

#include "TrackTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

using Engine::Object;
using Managers::EventManager;
using ::testing::ElementsAre;

namespace {

constexpr const char* kFolder = "prefabs/track";
constexpr int kObstacleLayer = 8; // what the opponent's sweep looks at
constexpr float kFrame = 1.0f / 60;
constexpr std::array<float, 2> kLanes{0, -7};

// A racer's body rides from its road up about two units, half a unit to each side. The road
// keeps within heights 0 to 6.
constexpr Vec3 kBodyHalf{0.5f, 1.0f, 0.5f};
constexpr float kRoadLow = 0, kRoadHigh = 6, kRoadStep = 0.25f;

std::vector<std::string> TrackPrefabs() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::Content::PathOf(kFolder)))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back(std::string(kFolder) + "/" + entry.path().filename().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The templates whose root says which kind of obstacle they are.
std::vector<std::string> ObstacleTemplates() {
    std::vector<std::string> obstacles;
    for (const std::string& path : TrackPrefabs()) {
        Engine::Json root;
        std::string error;
        if (!Engine::SceneLoader::ReadJsonFile(Engine::Content::PathOf(path), root, error)) continue;
        for (const Engine::Json& c : root.value("components", Engine::Json::array()))
            if (c.value("component", "") == "ObstacleParent") obstacles.push_back(path);
    }
    return obstacles;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace(name.begin(), name.end(), '_', 'X');
    return name;
}

class TrackPrefabTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { TrackTesting::RegisterEverything(); }
    Object& Build(Vec3 at = {}) {
        Engine::Prefab prefab;
        std::string error;
        EXPECT_TRUE(Engine::Prefab::Load(GetParam(), prefab, error)) << error;
        Object* root = Engine::SceneLoader::Instantiate(world, prefab, nullptr, error);
        if (!root) throw std::runtime_error(GetParam() + ": " + error);
        root->transform().SetPosition(at);
        return *root;
    }
    Engine::World world;
};

TEST_P(TrackPrefabTest, BuildsAndKeepsEveryContentContract) {
    // The finish stands where the level generator puts it, which its wall's heights rely on.
    bool platform = GetParam().ends_with("ending_platform.json");
    Build(platform ? LevelGenerator::PlatformAt(0) : Vec3{});
    world.Frame(kFrame);
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    EXPECT_TRUE(report.empty()) << report.Summary();
    EXPECT_TRUE(world.failure().empty()) << world.failure();
}

INSTANTIATE_TEST_SUITE_P(Content, TrackPrefabTest, ::testing::ValuesIn(TrackPrefabs()), TestName);

// Every obstacle template, placed where the level generator puts its kind.
class ObstacleTemplateTest : public TrackPrefabTest {
protected:
    // The z range of the obstacle parts as physics has them now.
    std::pair<float, float> Extent() {
        float lo = 1e9f, hi = -1e9f;
        for (const Obstacle* part : parts) {
            Engine::Bounds b = part->object().GetComponent<Engine::Collider>()->bounds();
            lo = std::min(lo, b.min().z);
            hi = std::max(hi, b.max().z);
        }
        return {lo, hi};
    }
    // Whether a racer riding its road at `road` in `lane` goes through without touching a part.
    bool Clear(float lane, float road) {
        auto [lo, hi] = Extent();
        std::array<Engine::RaycastHit, 1> hits;
        Vec3 from{lane, road + kBodyHalf.y, lo - kBodyHalf.z - 1};
        return world.System<Engine::PhysicsWorld>().BoxCast(
                   from, kBodyHalf, Quat::Identity(), Vec3::Forward(), hi - lo + 2 * kBodyHalf.z + 2,
                   Engine::LayerMask::Of(kObstacleLayer), hits, true) == 0;
    }
    std::vector<Obstacle*> parts;
};

TEST_P(ObstacleTemplateTest, EveryLaneHasAClearHeightWithinTheRoadsBandAtEveryMoment) {
    Object& root = Build();
    ObstacleParent* kind = root.GetComponent<ObstacleParent>();
    ASSERT_NE(kind, nullptr);
    root.transform().SetPosition(LevelGenerator::SlotOf(kind->Type(), 0));
    world.random().Seed(3);
    world.Frame(kFrame);
    root.GetComponentsInChildren(parts);
    ASSERT_FALSE(parts.empty());
    for (const Obstacle* part : parts) {
        EXPECT_EQ(part->object().layer, kObstacleLayer) << part->object().Path();
        EXPECT_EQ(part->type, kind->Type()) << part->object().Path();
    }
    // Moving parts are sampled over a few of their cycles; still ones once.
    bool moves = kind->Type() == ObstacleType::moving || kind->Type() == ObstacleType::hammer;
    int samples = moves ? 60 : 1;
    std::array<bool, 2> everBlocked{false, false};
    for (int s = 0; s < samples; ++s) {
        for (int i = 0; i < 6; ++i)
            world.Frame(kFrame);
        for (size_t l = 0; l < kLanes.size(); ++l) {
            bool clear = false;
            for (float road = kRoadLow; road <= kRoadHigh; road += kRoadStep) {
                bool c = Clear(kLanes[l], road);
                clear = clear || c;
                everBlocked[l] = everBlocked[l] || !c;
            }
            ASSERT_TRUE(clear) << "lane " << kLanes[l] << " is shut at " << world.time().time << " s";
        }
    }
    // And it is in the way: some height in each lane meets it.
    EXPECT_TRUE(everBlocked[0] && everBlocked[1]);
}

INSTANTIATE_TEST_SUITE_P(Content, ObstacleTemplateTest, ::testing::ValuesIn(ObstacleTemplates()), TestName);

// The finish as the level generator lays it out, ridden by the player at a given height.
class FinishTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TrackTesting::RegisterEverything(); }
    void SetUp() override {
        TrackTesting::AddAudioManager(world);
        Engine::Prefab prefab;
        std::string error;
        ASSERT_TRUE(Engine::Prefab::Load("prefabs/track/ending_platform.json", prefab, error)) << error;
        Object* platform = Engine::SceneLoader::Instantiate(world, prefab, nullptr, error);
        ASSERT_NE(platform, nullptr) << error;
        platform->transform().SetPosition(LevelGenerator::PlatformAt(100));
        wall = world.FindObjectOfType<EndingMultiplier>();
        ASSERT_NE(wall, nullptr);
    }
    Object& Player(float height) {
        Object& player = world.CreateObject("Player");
        player.transform().SetPosition({0, height, 90});
        player.AddComponent<Engine::BoxCollider>().SetSize({0.8f, 1.6f, 0.8f});
        auto& body = player.AddComponent<Engine::Rigidbody>();
        body.SetUseGravity(false);
        body.SetVelocity({0, 0, 12});
        player.AddComponent<PlayerCollisionController>();
        player.AddComponent<PlayerController>().SetEnabled(false); // what the finish line knows it by
        return player;
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i)
            world.Frame(kFrame);
    }
    Engine::World world;
    TrackTesting::TraceLog trace{world};
    EndingMultiplier* wall = nullptr;
};

TEST_F(FinishTest, APlayerRidingThroughWinsBreaksThePanelAtItsHeightAndItsShardsLandOnTheFloor) {
    Object& player = Player(5);
    Run(0.2f); // the end point and the player announce themselves
    EventManager::Instance().ONOnSetPlayerTransform(player);
    trace.Clear();
    Run(6);
    EXPECT_THAT(trace.Lines(),
                ElementsAre("audio PlayMusic [false]", "audio PlayFinishLine", "event OnWinCondition",
                            "event OnMultiplierHit", "event OnSendMultiplierInfo [10]",
                            "audio PlayGlassShatter", "event OnShowSummary"));
    // The shards of panel 2 fell to the floor and lie on it, or on each other; the panel above is whole.
    Engine::Transform& shards = *wall->transform().GetChild(2)->GetChild(1);
    float floorTop = world.Find("EndingPlatform/Floor")->GetComponent<Engine::Collider>()->bounds().max().y;

    for (Engine::Transform* shard : shards.children()) {
        EXPECT_LT(shard->position().y, floorTop + 2.5f);
        EXPECT_GT(shard->position().y, floorTop - 0.1f);
    }
    EXPECT_TRUE(wall->transform().GetChild(3)->object().GetComponent<Engine::Renderer>()->enabled());
}

} // namespace
