/*
 * Feeds small scenes, written as JSON, to ContentValidator and checks which broken content rules
 * it reports. The helpers build whole coins and walls, and the cases use them as they are or spoil
 * a part. A case expects either an empty report or an exact number of breaches with a given text
 * in the summary. Every scene has to load first, since the validator works on the objects in the
 * world and not on the JSON.
 */
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "track/ContentValidator.h"

#include "TrackTesting.h"

#include <gtest/gtest.h>

using Engine::Json;

namespace {

Json Effect(const char* name = "Effect") {
    return {{"name", name}, {"components", {{{"type", "ParticleSystem"}}}}};
}
Json Visual(const char* name) {
    return {{"name", name}, {"components", {{{"type", "MeshRenderer"}}}}};
}
// By default this makes a collectible that keeps the rules: a trigger collider and three children,
// with the particle system last, as child 2. A list passed as `children` replaces all three, so a
// case has to name the ones it wants to keep.
Json Coin(const char* type = "coin", Json children = nullptr) {
    if (children.is_null()) children = {Visual("Face"), Visual("Rim"), Effect()};
    return {
        {"name", "Coin"},
        {"components",
         {{{"type", "SphereCollider"}, {"isTrigger", true}}, {{"component", "Collectible"}, {"type", type}}}},
        {"children", children}};
}
// A wall of `panels` panels, each with a label and one fragment as given.
Json Wall(int panels, int colors, Json fragment = nullptr) {
    // Null stands for a fragment at rest: renderer and collider off, body kinematic. A fragment
    // passed in is used as it is under every panel, so one fault in it shows up once per panel.
    if (fragment.is_null())
        fragment = {{"name", "Shard"},
                    {"components",
                     {{{"type", "MeshRenderer"}, {"enabled", false}},
                      {{"type", "BoxCollider"}, {"enabled", false}},
                      {{"type", "Rigidbody"}, {"isKinematic", true}}}}};
    Json children = Json::array();
    // Panels are stacked 3 units apart, so five of them stand at heights 0, 3, 6, 9 and 12. Within
    // a panel the label is child 0 and the holder of the fragment is child 1.
    for (int i = 0; i < panels; ++i)
        children.push_back(
            {{"name", "Panel" + std::to_string(i)},
             {"position", {0, 3 * i, 0}},
             {"components", {{{"type", "MeshRenderer"}}}},
             {"children", {{{"name", "Label"}}, {{"name", "Shards"}, {"children", {fragment}}}}}});
    // Colours are counted apart from panels so that a case can make the two differ: Wall(5, 4)
    // leaves one panel without a colour.
    Json list = Json::array();
    for (int i = 0; i < colors; ++i)
        list.push_back({1, 1, 1});
    return {{"name", "Wall"},
            {"components", {{{"type", "EndingMultiplier"}, {"colors", list}}}},
            {"children", children}};
}

struct CheckCase {
    const char* name;
    Json object;
    const char* breach; // "" when the content keeps every contract
    size_t count = 1;   // how many objects break it
};

class TrackContentCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    // The scenes use colliders and rigid bodies beside the game's own components, so both sets
    // have to be registered before a scene is built.
    static void SetUpTestSuite() { TrackTesting::RegisterEverything(); }
};

TEST_P(TrackContentCheckTest, NamesTheObjectAndWhatIsWrong) {
    Engine::World world;
    std::string error;
    Json scene = {{"name", "level"}, {"objects", {GetParam().object}}};
    // Content that breaks a rule must still load. If it did not, the world would lack the object
    // and the report would say nothing about the rule.
    ASSERT_TRUE(Engine::SceneLoader::BuildSceneJson(world, scene, "level.json", error)) << error;
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    if (std::string(GetParam().breach).empty()) {
        EXPECT_TRUE(report.empty()) << report.Summary();
        return;
    }
    // The exact count catches extra breaches that the text search below would pass over. With
    // count left at 1, a case also proves that its fault does not set off a second rule.
    ASSERT_EQ(report.breaches().size(), GetParam().count) << report.Summary();
    EXPECT_NE(report.Summary().find(GetParam().breach), std::string::npos) << report.Summary();
}

// Written out in full because Coin() always marks its collider as a trigger. The missing isTrigger
// is the only difference from the default coin.
const Json kSolidCoin = {
    {"name", "Coin"},
    {"components", {{{"type", "SphereCollider"}}, {{"component", "Collectible"}, {"type", "coin"}}}},
    {"children", {Visual("Face"), Visual("Rim"), Effect()}}};

// WallWithALiveShard is the case that needs its own count: its fragment lacks isKinematic and is
// repeated under five panels, which gives five breaches. Wall(4, 5) has a colour to spare, so the
// number of panels is the only thing reported. The function at the end makes the case name part of
// the test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackContentCheckTest,
    ::testing::Values(
        CheckCase{"WholeCoin", Coin(), ""},
        CheckCase{"CoinWithTwoChildren", Coin("coin", {Visual("Face"), Effect()}),
                  "object 'Coin': a collectible needs three children"},
        CheckCase{"CoinWithoutItsEffect", Coin("coin", {Visual("Face"), Visual("Rim"), {{"name", "Empty"}}}),
                  "object 'Coin/Empty': a collectible's child 2 needs the pickup particle system"},
        CheckCase{"SolidCoin", kSolidCoin,
                  "object 'Coin': the collider of an interactable must be a trigger"},
        CheckCase{"BoostInAStackWithoutBoost",
                  {{"name", "Stack"},
                   {"components", {{{"type", "CoinStack"}, {"hasBoost", false}}}},
                   {"children", {Coin("boost")}}},
                  "object 'Stack/Coin': a boost in a coin stack whose hasBoost is false"},
        CheckCase{"ObstacleWithoutParent",
                  {{"name", "Bar"},
                   {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "Obstacle"}}}}},
                  "object 'Bar': an obstacle must sit under an ObstacleParent"},
        CheckCase{"EndPointWithoutCollider",
                  {{"name", "EndPoint"}, {"components", {{{"type", "EndPoint"}}}}},
                  "object 'EndPoint': an interactable needs a trigger collider"},
        CheckCase{"FinishLineWithoutConfetti",
                  {{"name", "Finish"},
                   {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "FinishLine"}}}},
                   {"children", {{{"name", "Arch"}}}}},
                  "object 'Finish': a finish line's child 1 needs the confetti particle system"},
        CheckCase{
            "PlatformOfTriggers",
            {{"name", "Floor"},
             {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "EndPlatform"}}}}},
            "object 'Floor': an ending platform needs a solid collider"},
        CheckCase{"WholeWall", Wall(5, 5), ""},
        CheckCase{"WallOfFourPanels", Wall(4, 5),
                  "object 'Wall': the multiplier wall needs exactly 5 panels"},
        CheckCase{"WallShortOfColours", Wall(5, 4),
                  "object 'Wall': colors has 4 entries; every panel needs one"},
        CheckCase{"WallWithALiveShard",
                  Wall(5, 5,
                       {{"name", "Shard"},
                        {"components",
                         {{{"type", "MeshRenderer"}, {"enabled", false}},
                          {{"type", "BoxCollider"}, {"enabled", false}},
                          {{"type", "Rigidbody"}}}}}),
                  "a glass fragment must start hidden, with its collider off and its body kinematic", 5},
        CheckCase{"BallWithoutPoses",
                  {{"name", "Hammer"},
                   {"components", {{{"type", "WreckingBallMovement"}, {"swingDuration", 1}}}},
                   {"children", {{{"name", "Frame"}}, {{"name", "Arm"}}}}},
                  "object 'Hammer': a wrecking ball needs the swinging part as child 1"},
        CheckCase{"RangeBeyondAHundred",
                  {{"name", "Marker"}, {"components", {{{"type", "RangeViewer"}, {"range", 150}}}}},
                  "object 'Marker': range is 150"}),
    [](const auto& info) { return info.param.name; });

} // namespace
