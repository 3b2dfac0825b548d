/*
 * Checks that a level's pace settings reach the opponent's road when the pace component wakes, and
 * that its validator accepts or names given values. AddPace wakes the component on the road object
 * of an OpponentRig; the first two tests then read the road, while the parameterised cases change
 * the fields afterwards and pass them to Validate. Speed is in units per second and the road works
 * in units per physics step, so the two differ by a factor of 50.
 */
#include "OpponentRig.h"

#include "opponent/OpponentPace.h"
#include "track/ContentValidator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace OpponentTesting;

// A level's pace laid over the rig before anything has started, as a scene adds it to the road
// template's root: it wakes with the road's object.
OpponentPace& AddPace(OpponentRig& rig, float speed, int sensitivity) {
    // The object is switched off first because a component added to an active object wakes at
    // once, before speed and sensitivity are set.
    rig.root->SetActive(false);
    auto& pace = rig.root->AddComponent<OpponentPace>();
    pace.speed = speed;
    pace.sensitivity = sensitivity;
    rig.root->SetActive(true);
    return pace;
}

TEST(OpponentPace, SetsTheRestSpeedAndTheSteeringOfItsRoadAndABoostReturnsToThatSpeed) {
    OpponentRig rig;
    AddPace(rig, 13, 45);
    EXPECT_EQ(rig.road->sensitivity, 45);
    rig.StartLevel();
    rig.Frames(6); // the AI runs level for its first second: the rest spacing alone
    // 13 units per second over 50 physics steps per second is 13 / 50 = 0.26 per step.
    EXPECT_FLOAT_EQ(rig.road->spacing(), 0.26f);
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 13);

    rig.road->OnSpeedBoost(true);
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, OpponentRoadHandler::kBoostSpacing * 50);
    rig.road->OnSpeedBoost(false);
    EXPECT_FLOAT_EQ(rig.road->spacing(), 0.26f);
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 13);
}

TEST(OpponentPace, ZeroKeepsTheTemplatesSettings) {
    OpponentRig rig;
    // Read before the pace wakes, since waking is what may overwrite it.
    int sensitivity = rig.road->sensitivity;
    AddPace(rig, 0, 0);
    EXPECT_EQ(rig.road->sensitivity, sensitivity);
    EXPECT_FLOAT_EQ(rig.road->restSpacing, OpponentRoadHandler::kRestSpacing);
}

struct PaceCase {
    const char* name;
    float speed;
    int sensitivity;
    const char* breach; // a part of the one breach expected, or null for none
};

class PaceContract : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceContract, NamesASpeedOrSteeringTheRaceCannotRideWith) {
    const PaceCase& c = GetParam();
    OpponentRig rig;
    // Waking with zeros leaves the road alone, so the case's numbers reach only the validator.
    OpponentPace& pace = AddPace(rig, 0, 0);
    pace.speed = c.speed;
    pace.sensitivity = c.sensitivity;
    ContentReport report;
    OpponentPace::Validate(pace, report);
    if (!c.breach) {
        EXPECT_TRUE(report.empty()) << report.Summary();
        return;
    }
    ASSERT_EQ(report.breaches().size(), 1u) << report.Summary();
    EXPECT_NE(report.breaches()[0].what.find(c.breach), std::string::npos) << report.Summary();
}

INSTANTIATE_TEST_SUITE_P(Settings, PaceContract,
                         ::testing::Values(PaceCase{"TheTemplates", 0, 0, nullptr},
                                           PaceCase{"QuickAndSharp", 13, 45, nullptr},
                                           PaceCase{"FasterThanABoostAllows", 16, 0, "speed is 16"},
                                           PaceCase{"Crawling", 4, 0, "speed is 4"},
                                           PaceCase{"SteeringThatOvershoots", 0, 5, "sensitivity is 5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpponentPaceContract, NeedsTheRoadOnItsObject) {
    Engine::World world;
    Engine::Object& stray = world.CreateObject("Stray");
    auto& pace = stray.AddComponent<OpponentPace>();
    ContentReport report;
    OpponentPace::Validate(pace, report);
    // The settings are left at their defaults, so the single breach has to come from the absent
    // road component.
    ASSERT_EQ(report.breaches().size(), 1u) << report.Summary();
    EXPECT_NE(report.breaches()[0].what.find("OpponentRoadHandler"), std::string::npos);
}

} // namespace
