#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "track/ContentValidator.h"
#include "track/FlameControl.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"
#include "track/Rotator.h"
#include "track/ScaleUp.h"
#include "track/SmokeControl.h"
#include "track/WreckingBallMovement.h"
#include "ui/Easings.h"

#include "TrackTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

using Engine::Object;
using Managers::EventManager;

namespace {

constexpr float kFrame = 1.0f / 60;

class PropsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TrackTesting::RegisterEverything(); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i)
            world.Frame(kFrame);
    }
    // A wrecking ball whose arm swings between -60 and 60 degrees about the course axis.
    WreckingBallMovement& Ball(float swingDuration, Vec3 start = {0, 0, -60}, Vec3 end = {0, 0, 60}) {
        Object& root = world.CreateObject("Hammer");
        world.CreateObject("Frame", &root.transform());
        arm = &world.CreateObject("Arm", &root.transform());
        world.CreateObject("Start", &root.transform()).transform().SetLocalEulerAngles(start);
        world.CreateObject("End", &root.transform()).transform().SetLocalEulerAngles(end);
        auto& swing = root.AddComponent<WreckingBallMovement>();
        swing.swingDuration = swingDuration;
        return swing;
    }
    static float Degrees(Quat a, Quat b) { return Quat::Angle(a, b); }

    Engine::World world;
    Object* arm = nullptr;
};

TEST_F(PropsTest, TheSwingFollowsTheEaseBothWaysAndFreezesAtTheLevelEnd) {
    const float d = 0.5f;
    Ball(d);
    const Quat start = Quat::Euler(0, 0, -60), end = Quat::Euler(0, 0, 60);
    // The swing starts in the first frame and moves on after each frame's updates; it works out
    // its elapsed time the same way, so the poses match to rounding.
    float elapsed = 0;
    bool reverse = false;
    for (int frame = 0; frame < 100; ++frame) {
        world.Frame(kFrame);
        Quat from = reverse ? end : start, to = reverse ? start : end;
        Quat expected = Quat::Nlerp(from, to, Easings::QuadEaseInOut(elapsed, 0, 1, d));
        if (elapsed > d) { // the leg ends exactly on its pose and the next begins there
            expected = to;
            reverse = !reverse;
            elapsed = 0;
        }
        ASSERT_LT(Degrees(arm->transform().localRotation(), expected), 0.01f) << "frame " << frame;
        elapsed += kFrame;
    }
    EXPECT_TRUE(reverse); // it came back once and is on its way again
    EventManager::Instance().OnONLevelEnd(false);
    Quat frozen = arm->transform().localRotation();
    Run(2);
    EXPECT_EQ(arm->transform().localRotation(), frozen);
}

TEST_F(PropsTest, ABallWithEqualPosesHoldsStill) {
    Ball(0.3f, {0, 0, 20}, {0, 0, 20});
    Run(1);
    EXPECT_LT(Degrees(arm->transform().localRotation(), Quat::Euler(0, 0, 20)), 0.01f);
}

TEST_F(PropsTest, ABallWithNoSwingTimeHoldsItsStartPoseAndIsReported) {
    Ball(0);
    Run(0.5f); // returns: the swing does not restart itself for ever
    EXPECT_LT(Degrees(arm->transform().localRotation(), Quat::Euler(0, 0, -60)), 0.01f);
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    ASSERT_EQ(report.breaches().size(), 1u);
    EXPECT_NE(report.Summary().find("object 'Hammer': swingDuration is 0"), std::string::npos)
        << report.Summary();
}

TEST_F(PropsTest, FlamesComeOnAtOneSecondAndGoOffAtThree) {
    Object& torch = world.CreateObject("Torch");
    auto& own = torch.AddComponent<Engine::ParticleSystem>();
    auto& child = world.CreateObject("Jet", &torch.transform()).AddComponent<Engine::ParticleSystem>();
    Object& spare = world.CreateObject("Spare", &torch.transform());
    auto& hidden = spare.AddComponent<Engine::ParticleSystem>();
    spare.SetActive(false);
    torch.AddComponent<FlameControl>();
    world.Frame(kFrame); // the start
    const double started = world.time().time;
    // The seconds after the start at which the flames changed, and to what.
    std::vector<std::pair<double, bool>> toggles;
    bool on = false;
    while (world.time().time < started + 5.5) {
        world.Frame(kFrame);
        EXPECT_EQ(child.isPlaying(), own.isPlaying());
        if (own.isPlaying() != on) toggles.push_back({world.time().time - started, on = own.isPlaying()});
    }
    ASSERT_EQ(toggles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(toggles[i].first, 1.0 + 2.0 * static_cast<double>(i), 1e-4) << i;
        EXPECT_EQ(toggles[i].second, i != 1) << i;
    }
    EXPECT_FALSE(hidden.isPlaying()); // only the children active at the start blink
}

TEST_F(PropsTest, ARotatorTurnsAboutItsOwnAxesWhileEnabled) {
    world.SetMeshesPictured(true); // something looks at it
    Object& sign = world.CreateObject("Sign");
    sign.transform().SetLocalEulerAngles({30, 0, 0});
    auto& rotator = sign.AddComponent<Utilities::Rotator>();
    rotator.rotationVector = {0, 90, 0};
    rotator.rotationSpeed = 1;
    Run(1);
    // Frames apply their own time, the first frame's included.
    EXPECT_LT(Degrees(sign.transform().localRotation(), Quat::Euler(30, 0, 0) * Quat::Euler(0, 90, 0)),
              0.05f);
    rotator.SetEnabled(false);
    Quat held = sign.transform().localRotation();
    Run(1);
    EXPECT_EQ(sign.transform().localRotation(), held);
    rotator.SetEnabled(true);
    Run(1);
    EXPECT_LT(Degrees(sign.transform().localRotation(), held * Quat::Euler(0, 90, 0)), 0.05f);
}

// Spinners turn in a pass of their own: one destroyed leaves it, and one added while the frame's
// updates run first turns in the frame after its start, as a ticked component would.
TEST_F(PropsTest, SpinnersAddedOrDestroyedMidRaceTurnFromTheirStartOnly) {
    world.SetMeshesPictured(true);
    struct Adder : Engine::Component {
        Utilities::Rotator* added = nullptr;
        void Update() override {
            if (added) return;
            added = &world().CreateObject("Late").AddComponent<Utilities::Rotator>();
            added->rotationVector = {0, 60, 0};
        }
    };
    Object& doomed = world.CreateObject("Doomed");
    doomed.AddComponent<Utilities::Rotator>().rotationVector = {0, 90, 0};
    auto& adder = world.CreateObject("Adder").AddComponent<Adder>();
    world.Frame(kFrame); // the adder's start and its update, which adds the late spinner
    ASSERT_NE(adder.added, nullptr);
    EXPECT_EQ(adder.added->transform().localRotation(), Quat::Identity()); // not started yet
    world.Destroy(doomed);
    Object& turned = world.CreateObject("Turned");
    for (int i = 0; i < 30; ++i) {
        world.Frame(kFrame);
        turned.transform().Rotate(Vec3{0, 60, 0} * kFrame);
    }
    EXPECT_EQ(adder.added->transform().localRotation(), turned.transform().localRotation());
}

// Drawn, a spinner's turn shows at every frame; undrawn, the turns wait and show, in order, from
// the first frame something looks at it, disabled spells included.
class SpinTest : public PropsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SpinTest, ARotatorsSpinMatchesTurningItEveryFrameBitForBitAsItsSpeedAndTimeChange) {
    bool drawn = GetParam();
    world.SetMeshesPictured(drawn);
    Object& spun = world.CreateObject("Spun");
    Object& turned = world.CreateObject("Turned");
    auto& rotator = spun.AddComponent<Utilities::Rotator>();
    rotator.rotationVector = {10, 200, -35};
    rotator.rotationSpeed = 1.5f;
    world.Frame(kFrame);
    turned.transform().Rotate(rotator.rotationVector * (rotator.rotationSpeed * kFrame));
    // Speed, vector, frame time and a stop in turn: each must give a new turn, not the last one.
    const struct {
        float speed;
        Vec3 vector;
        float frame;
        bool enabled;
    } changes[] = {{1.5f, {10, 200, -35}, kFrame, true},    {-0.25f, {10, 200, -35}, kFrame, true},
                   {-0.25f, {10, 200, -35}, kFrame, false}, {0.0f, {0, 90, 0}, 1.0f / 30, true},
                   {-0.0f, {0, 90, 0}, 1.0f / 30, true},    {-0.25f, {0, 90, 0}, kFrame, true},
                   {-0.25f, {0, 90, 0}, 1.0f / 30, true}};
    Quat before = spun.transform().localRotation();
    for (const auto& c : changes) {
        rotator.rotationSpeed = c.speed;
        rotator.rotationVector = c.vector;
        rotator.SetEnabled(c.enabled);
        for (int i = 0; i < 20; ++i) {
            world.Frame(c.frame);
            if (c.enabled) turned.transform().Rotate(c.vector * (c.speed * c.frame));
            if (drawn) {
                ASSERT_EQ(spun.transform().localRotation(), turned.transform().localRotation())
                    << "speed " << c.speed << " frame " << i;
            }
        }
    }
    if (!drawn) {
        // Only the first frame's turn and those before a change of turn have been applied.
        EXPECT_NE(spun.transform().localRotation(), turned.transform().localRotation());
        EXPECT_NE(spun.transform().localRotation(), before);
        world.SetMeshesPictured(true);
        world.Frame(kFrame);
        turned.transform().Rotate(changes[6].vector * (changes[6].speed * kFrame));
    }
    EXPECT_EQ(spun.transform().localRotation(), turned.transform().localRotation());
}

INSTANTIATE_TEST_SUITE_P(DrawnOrNot, SpinTest, ::testing::Bool());

class SmokeTest : public PropsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SmokeTest, PuffsOnlyOnTouchingTheGround) {
    Object& floor = world.CreateObject("Floor");
    floor.tag = GetParam();
    floor.AddComponent<Engine::BoxCollider>().SetSize({10, 1, 10});
    Object& skate = world.CreateObject("Skate");
    skate.transform().SetPosition({0, 2, 0});
    skate.AddComponent<Engine::SphereCollider>().SetTrigger(true);
    skate.AddComponent<Engine::Rigidbody>();
    auto& smoke = skate.AddComponent<Engine::ParticleSystem>();
    skate.AddComponent<SmokeControl>();
    Run(1);
    EXPECT_EQ(smoke.isPlaying(), std::string(GetParam()) == "Ground");
}

INSTANTIATE_TEST_SUITE_P(Tags, SmokeTest, ::testing::Values("Ground", "Untagged"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(PropsTest, APulseStartsAfterTwoPointThreeSecondsAndStopsWhenDisabled) {
    Object& button = world.CreateObject("Button");
    auto& pulse = button.AddComponent<Utilities::ScaleUp>();
    Run(2.25f);
    EXPECT_EQ(button.transform().localScale(), Vec3::One());
    Run(0.6f);
    EXPECT_GT(button.transform().localScale().x, 1.1f); // springing towards 1.2
    pulse.SetEnabled(false);
    EXPECT_EQ(button.transform().localScale(), Vec3::One());
    Run(3);
    EXPECT_EQ(button.transform().localScale(), Vec3::One());
    pulse.SetEnabled(true);
    Run(2.25f);
    EXPECT_EQ(button.transform().localScale(), Vec3::One());
    Run(0.6f);
    EXPECT_GT(button.transform().localScale().x, 1.1f);
}

TEST_F(PropsTest, AMovingObstacleSweepsBetweenThreeAndMinusFiveAndAStableOneStaysPut) {
    world.random().Seed(7);
    auto make = [&](ObstacleType type) -> Object& {
        Object& root = world.CreateObject(ToString(type));
        root.AddComponent<ObstacleParent>().type = type;
        Object& bar = world.CreateObject("Bar", &root.transform());
        bar.transform().SetLocalPosition({1, 2, 4});
        bar.AddComponent<Engine::BoxCollider>().SetTrigger(true);
        bar.AddComponent<Obstacle>();
        return bar;
    };
    Object& moving = make(ObstacleType::moving);
    Object& stable = make(ObstacleType::stable);
    world.Frame(kFrame);
    EXPECT_EQ(moving.GetComponent<Obstacle>()->type, ObstacleType::moving);
    float first = moving.transform().localPosition().y;
    EXPECT_GE(first, -5.0f);
    EXPECT_LE(first, 2.5f);
    float low = first, high = first;
    for (int i = 0; i < 600; ++i) {
        world.Frame(kFrame);
        Vec3 p = moving.transform().localPosition();
        low = std::min(low, p.y);
        high = std::max(high, p.y);
        ASSERT_EQ(p.x, 1.0f);
        ASSERT_EQ(p.z, 4.0f);
    }
    EXPECT_NEAR(high, 3.0f, 0.01f);
    EXPECT_NEAR(low, -5.0f, 0.01f);
    EXPECT_EQ(stable.transform().localPosition(), (Vec3{1, 2, 4}));
}

} // namespace
