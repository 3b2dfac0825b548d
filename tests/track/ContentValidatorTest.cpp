/*
 * Checks that ContentValidator runs registered checks over a whole world and that it can build a
 * template for inspection without touching the current world. A small component with its own rule
 * stands in for real content in the first test, while the template tests load prefabs from the
 * fixture folder. Component types and checks are registered once for the suite; the content
 * directory is switched for each test and put back afterwards.
 */
#include "track/ContentValidator.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "track/ObstacleParent.h"
#include "track/TrackComponents.h"

#include <gtest/gtest.h>

using Engine::Json;
using Engine::Object;
using Engine::World;

namespace {

// A component with a contract of its own: it needs a child.
struct Lonely : Engine::Component {
    static void Validate(const Lonely& lonely, ContentReport& report) {
        if (lonely.transform().childCount() == 0) report.Breach(lonely.object(), "needs a child");
    }
};

class ContentValidatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The registry is shared by the whole process, so registering once for the suite is
        // enough. The string is the type name the scene JSON below uses.
        Engine::ComponentRegistry::Instance().Register<Lonely>("TestLonely");
        ContentValidator::Add<Lonely>();
        ContentValidator::Add<Lonely>(); // a second registration adds no second check
        RegisterTrackComponents(Engine::ComponentRegistry::Instance());
    }
    void SetUp() override {
        // The content directory is a process-wide setting; without restoring it, later tests in
        // the same program would look for their files here.
        previousContent_ = Engine::Content::Directory();
        Engine::Content::SetDirectory(std::string(RIMEWAY_TEST_DIR) + "/track/fixtures");
    }
    void TearDown() override { Engine::Content::SetDirectory(previousContent_); }

    std::string previousContent_;
};

TEST_F(ContentValidatorTest, RunsEachChecksOnEveryObjectInactiveOnesIncluded) {
    World world;
    std::string error;
    // A has a child and passes, as do both components on B, and C carries no component to check.
    // Only the inactive Hidden lacks a child. Had the second Add counted, Hidden would be reported
    // twice.
    ASSERT_TRUE(Engine::SceneLoader::BuildSceneJson(world, Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "TestLonely"}], "children": [
            {"name": "Hidden", "active": false, "components": [{"type": "TestLonely"}]}]},
        {"name": "B", "components": [{"type": "TestLonely"}, {"type": "TestLonely"}], "children": [{"name": "C"}]}]})"),
                                                    "scene.json", error))
        << error;
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    ASSERT_EQ(report.breaches().size(), 1u) << report.Summary();
    EXPECT_EQ(report.breaches()[0].objectPath, "A/Hidden");
    EXPECT_EQ(report.Summary(), "object 'A/Hidden': needs a child");
}

TEST_F(ContentValidatorTest, InspectTemplateShowsTheBuiltRootAndLeavesTheWorldAlone) {
    World world;
    Engine::Prefab tunnel;
    std::string error;
    ASSERT_TRUE(Engine::Prefab::Load("prefabs/tunnel.json", tunnel, error)) << error;
    // Starts on a value other than the expected tunnel, so the check below fails if the callback
    // is not run.
    ObstacleType seen = ObstacleType::stable;
    int children = 0;
    ASSERT_TRUE(ContentValidator::InspectTemplate(
        tunnel,
        [&](const Object& root) {
            seen = root.GetComponent<ObstacleParent>()->Type();
            children = root.transform().childCount();
        },
        error))
        << error;
    EXPECT_EQ(seen, ObstacleType::tunnel);
    EXPECT_EQ(children, 2);
    // The test's own world must still be the current one, and it must hold no object left over
    // from the inspection.
    EXPECT_EQ(&World::Current(), &world);
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(ContentValidatorTest, InspectTemplateFailsOnATemplateThatDoesNotBuild) {
    World world;
    Engine::Prefab broken;
    std::string error;
    // The template loads without error; its unknown component type only comes to light when it is
    // built.
    ASSERT_TRUE(Engine::Prefab::Load("prefabs/broken.json", broken, error)) << error;
    bool called = false;
    EXPECT_FALSE(ContentValidator::InspectTemplate(
        broken, [&](const Object&) { called = true; }, error));
    EXPECT_FALSE(called);
    EXPECT_NE(error.find("NoSuchComponent"), std::string::npos) << error;
    // A default-constructed prefab fails as well. The exact comparison below shows that the
    // earlier error text is replaced, not added to.
    EXPECT_FALSE(ContentValidator::InspectTemplate(
        Engine::Prefab(), [&](const Object&) { called = true; }, error));
    EXPECT_EQ(error, "no template set");
    EXPECT_EQ(&World::Current(), &world);
}

} // namespace
