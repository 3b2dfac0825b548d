/*
 * Runs player and opponent together in one scene and checks the lead labels, the progress events
 * and that a seed fixes the outcome. Race seeds the world, builds the scene from JSON, finds both
 * racers and subscribes to the bus. A test then lets half a second pass, raises the level start
 * and steps frames. The callbacks count progress by racer index and record lead reports in order,
 * and the first test compares these with the label texts and positions.
 */
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "opponent/OpponentController.h"
#include "opponent/OpponentInfoSetter.h"
#include "opponent/PlayerInfoController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/TextMesh3D.h"
#include "platform/spline/SplinePath.h"
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Both racers as a level carries them, with both labels and an end point ahead: what the opponent
// and the labels do among the rest of the game.

namespace {

constexpr float kFrame = 1.0f / 60;

struct Race {
    Engine::World world;
    Engine::Object* player = nullptr;
    Engine::Object* opponent = nullptr;
    Engine::Object* playerLabel = nullptr;
    Engine::Object* opponentLabel = nullptr;
    std::vector<int> progressOf{0, 0};
    std::vector<bool> leads;

    explicit Race(uint64_t seed) {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        // Seeded before the scene is built, so random draws made while objects wake come from this
        // seed as well.
        world.random().Seed(seed);
        Engine::Json scene = Engine::Json::parse(R"({"name": "race", "objects": [
            {"name": "EventManager", "components": [{"type": "EventManager"}]},
            {"prefab": "prefabs/AudioManager.json"},
            {"prefab": "prefabs/road/IcicleHandler.json"},
            {"prefab": "prefabs/road/PlayerRoad.json"},
            {"prefab": "prefabs/opponent/NameGenerator.json"},
            {"prefab": "prefabs/opponent/OpponentRoad.json"},
            {"prefab": "prefabs/track/end_point.json", "position": [-3, 0, 400]},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, 20], "components": [{"type": "Camera"}]}]})");
        std::string error;
        EXPECT_TRUE(Engine::SceneLoader::BuildSceneJson(world, scene, "race", error)) << error;
        player = &world.FindObjectOfType<PlayerController>()->object();
        opponent = &world.FindObjectOfType<OpponentController>()->object();
        Engine::Prefab label;
        EXPECT_TRUE(Engine::Prefab::Load("prefabs/opponent/PlayerLabel.json", label, error)) << error;
        // The scene lists no player label, so one is placed under the player here; the opponent's
        // is looked up in the scene.
        playerLabel = Engine::Instantiate(label, &player->transform());
        opponentLabel = &world.FindObjectOfType<OpponentInfoSetter>()->object();
        Managers::EventManager& bus = Managers::EventManager::Instance();
        bus.OnSetProgress.Subscribe(this, &Race::OnProgress);
        bus.OnPlayerLead.Subscribe(this, &Race::OnLead);
    }
    // The index picks the slot, so the bus may send only 0 or 1 here.
    void OnProgress(int index, float) { ++progressOf[static_cast<size_t>(index)]; }
    void OnLead(bool b) { leads.push_back(b); }

    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i)
            world.Frame(kFrame);
    }
    [[nodiscard]] std::string Place(const Engine::Object& label) const {
        return label.transform().GetChild(1)->object().GetComponent<Engine::TextMesh3D>()->text;
    }
};

TEST(Race, BothRacersReportProgressAndTheLabelsFollowTheLead) {
    Race race(3);
    race.Seconds(0.5f); // the end point and the player announce themselves
    Managers::EventManager::Instance().OnONLevelStart();
    EXPECT_EQ(race.Place(*race.playerLabel), "1st"); // a tie at the start is the player's lead
    EXPECT_EQ(race.Place(*race.opponentLabel), "2nd");
    race.Seconds(6);
    // Six seconds are 360 frames, so more than 300 allows for a report a frame with some to spare.
    EXPECT_GT(race.progressOf[0], 300);
    EXPECT_GT(race.progressOf[1], 300);
    // ASSERT, since back() on an empty vector is undefined.
    ASSERT_GT(race.leads.size(), 300u);
    bool playerLeads = race.leads.back();
    EXPECT_EQ(race.Place(*race.playerLabel), playerLeads ? "1st" : "2nd");
    EXPECT_EQ(race.Place(*race.opponentLabel), playerLeads ? "2nd" : "1st");
    // At the rest speed of 12.25 units per second six seconds cover 73.5, so 60 leaves some slack.
    EXPECT_GT(race.opponent->transform().position().z, 34.75f + 60) << "it raced";
    EXPECT_LT(std::abs(race.opponent->transform().position().z - race.player->transform().position().z), 20)
        << "and the race is close";
}

// The same seed gives the same race: the racers, the opponent's figure and its road, bit for bit.
TEST(Race, TheSameSeedGivesTheSameOpponent) {
    // The race lives inside the lambda, so one world is gone before the next is built; only the
    // sampled numbers come out.
    auto run = [](uint64_t seed) {
        Race race(seed);
        race.Seconds(0.5f);
        Managers::EventManager::Instance().OnONLevelStart();
        race.Seconds(5);
        std::vector<float> pose;
        // Samples the racer and the direct children of its figure, seven floats each, and then
        // three for the road's front.
        std::vector<Engine::Transform*> parts{&race.opponent->transform()};
        for (Engine::Transform* child : race.opponent->transform().GetChild(0)->children())
            parts.push_back(child);
        for (Engine::Transform* t : parts) {
            Vec3 p = t->position();
            Quat q = t->rotation();
            pose.insert(pose.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        auto* path = race.opponent->transform().parent()->object().GetComponent<Engine::SplinePath>();
        Vec3 front = path->GetPointWorld(path->pointCount() - 1);
        pose.insert(pose.end(), {front.x, front.y, front.z});
        return pose;
    };
    std::vector<float> a = run(9), b = run(9), c = run(10);
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, not values: 0.0 and -0.0 would differ here. The size check above keeps memcmp
    // inside both buffers.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // A different seed has to change something, or a world that ignored its seed would pass as
    // well.
    EXPECT_NE(a, c);
}

} // namespace
