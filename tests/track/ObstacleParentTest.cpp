/*
 * Checks how the `type` setting of an ObstacleParent is read from a scene and written back. Each
 * case splices a piece of JSON into a scene of one object. An accepted value must give the
 * expected enum value and survive a save and a reload; a refused one must fail the load with a
 * message that names the object, the component and the field.
 */
#include "track/ObstacleParent.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "track/TrackComponents.h"

#include <gtest/gtest.h>

using Engine::Json;

namespace {

struct KindCase {
    const char* name;
    const char* value; // the JSON of the setting
    int expected;      // -1: the scene does not load
    // Lets GoogleTest print a case by its name instead of the bytes of the struct.
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class ObstacleKindTest : public ::testing::TestWithParam<KindCase> {
protected:
    static void SetUpTestSuite() { RegisterTrackComponents(Engine::ComponentRegistry::Instance()); }
};

TEST_P(ObstacleKindTest, ReadsANameOrANumberAndNothingElse) {
    Engine::World world;
    std::string error;
    // The component is named under "component" here because "type" is the setting being tested.
    // The value goes in as raw JSON, so "stable" keeps its quotes and 1.5 stays a number.
    Json scene = Json::parse(
        std::string(
            R"({"objects": [{"name": "Wall", "components": [{"component": "ObstacleParent", "type": )") +
        GetParam().value + "}]}]}");
    bool loaded = Engine::SceneLoader::BuildSceneJson(world, scene, "scene.json", error);
    if (GetParam().expected < 0) {
        EXPECT_FALSE(loaded);
        EXPECT_NE(
            error.find("object 'Wall': component 'ObstacleParent': field 'type': expected stable, moving"),
            std::string::npos)
            << error;
        return;
    }
    ASSERT_TRUE(loaded) << error;
    auto* parent = world.Find("Wall")->GetComponent<ObstacleParent>();
    EXPECT_EQ(parent->Type(), static_cast<ObstacleType>(GetParam().expected));
    // Saved by name, and read back the same.
    Json saved = Engine::SceneLoader::SaveScene(world, "t");
    // For HammerByNumber the scene says 3, yet the saved scene must hold the name that ToString
    // gives.
    EXPECT_EQ(saved["objects"][0]["components"][0]["type"], ToString(parent->Type()));
    Engine::World other;
    ASSERT_TRUE(Engine::SceneLoader::BuildSceneJson(other, saved, "saved", error)) << error;
    EXPECT_EQ(other.Find("Wall")->GetComponent<ObstacleParent>()->Type(), parent->Type());
}

INSTANTIATE_TEST_SUITE_P(Values, ObstacleKindTest,
                         ::testing::Values(KindCase{"Stable", R"("stable")", 0},
                                           KindCase{"Tunnel", R"("tunnel")", 2},
                                           KindCase{"HammerByNumber", "3", 3},
                                           KindCase{"UnknownName", R"("spike")", -1},
                                           KindCase{"OutOfRange", "4", -1}, KindCase{"Negative", "-1", -1},
                                           KindCase{"Fraction", "1.5", -1}),
                         [](const auto& info) { return info.param.name; });

} // namespace
