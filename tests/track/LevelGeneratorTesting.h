/*
 * Builds a scene around one LevelGenerator from JSON held in memory and gives tests the steps to
 * drive it. Scene makes the JSON, Load turns it into objects in a world, Place seeds the world's
 * random source and runs the placement, and Group, KindOf and ExpectAt read the result. Load has
 * to come before Place, and Place before reading what was placed. The fixture also swaps the
 * shared content directory and empties the shared preferences around a test.
 */
#pragma once

// The level generator in a scene of its own, for the course and the skybox tests.
#include "track/LevelGenerator.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/storage/PreferenceStore.h"
#include "track/ObstacleParent.h"
#include "track/TrackComponents.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace GeneratorTesting {

using Engine::Json;
using Engine::Object;
using Engine::World;

inline Json Skies(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"name", "Sky" + std::to_string(i)}, {"shader", "Sky"}});
    return list;
}

// A generator whose settings are sensible defaults overridden by `settings`, in a scene of its own.
inline Json Scene(const Json& settings, Vec3 position = {}, Json children = nullptr) {
    Json generator = {{"type", "LevelGenerator"},
                      {"obstacles", {"prefabs/stable.json"}},
                      {"coinStacks", {"prefabs/coins.json"}},
                      {"endingPlatform", "prefabs/platform.json"},
                      {"skyboxes", Skies(4)},
                      {"movingObstacleCount", 2},
                      {"tunnelObstacleCount", 2},
                      {"hammerObstacleCount", 2},
                      {"totalObstacleCount", 6},
                      {"totalBoostCount", 2}};
    // Whole top-level keys are replaced, so {"totalObstacleCount": 9} keeps the other defaults,
    // while a list given for skyboxes takes the place of all four. Settings that are not an
    // object, such as null, change nothing.
    if (settings.is_object()) generator.update(settings);
    // The order matters to callers of Group, which picks by index: 0 is Obstacles, 1 is
    // Interactables. Only null brings in this pair; an empty array gives a track without children.
    if (children.is_null()) children = Json::array({{{"name", "Obstacles"}}, {{"name", "Interactables"}}});
    Json track = {{"name", "Track"},
                  {"position", {position.x, position.y, position.z}},
                  {"components", {generator}},
                  {"children", children}};
    return {{"name", "level"}, {"objects", {track}}};
}

class LevelGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterTrackComponents(Engine::ComponentRegistry::Instance()); }
    void SetUp() override {
        // Must be read before the switch below, so that TearDown can put it back for the tests
        // that follow.
        previousContent_ = Engine::Content::Directory();
        Engine::Content::SetDirectory(std::string(RIMEWAY_TEST_DIR) + "/track/fixtures");
        prefs().DeleteAll();
    }
    void TearDown() override {
        prefs().DeleteAll();
        Engine::Content::SetDirectory(previousContent_);
    }
    static Engine::PreferenceStore& prefs() { return Engine::PreferenceStore::Shared(); }

    static LevelGenerator& Load(World& world, const Json& scene) {
        std::string error;
        EXPECT_TRUE(Engine::SceneLoader::BuildSceneJson(world, scene, "level.json", error)) << error;
        LevelGenerator* generator = world.FindObjectOfType<LevelGenerator>(true);
        // A reference has to be returned, so a missing generator ends the test by exception; the
        // expectation above only records a failure and goes on.
        if (!generator) throw std::runtime_error("no generator: " + error);
        return *generator;
    }
    static void Place(World& world, LevelGenerator& generator, uint64_t seed) {
        world.random().Seed(seed);
        std::string error;
        // A failed assertion returns from Place only, so the calling test carries on after it.
        ASSERT_TRUE(generator.PlaceObstacles(error)) << error;
    }
    static std::vector<Object*> Group(const LevelGenerator& generator, int index) {
        std::vector<Object*> out;
        for (Engine::Transform* child : generator.transform().GetChild(index)->children())
            out.push_back(&child->object());
        return out;
    }
    static ObstacleType KindOf(const Object& obstacle) {
        // The object must itself carry an ObstacleParent, not just a child of it.
        return obstacle.GetComponent<ObstacleParent>()->Type();
    }

    std::string previousContent_;
};

inline void ExpectAt(const Object& object, Vec3 expected) {
    Vec3 p = object.transform().position();
    EXPECT_NEAR(p.x, expected.x, 1e-4) << object.Path();
    EXPECT_NEAR(p.y, expected.y, 1e-4) << object.Path();
    EXPECT_NEAR(p.z, expected.z, 1e-4) << object.Path();
}

} // namespace GeneratorTesting
