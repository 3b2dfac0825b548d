/*
 * Tests the animator as a state machine: bools and triggers choose states, speed scales the
 * playback, and clips pose child objects and send events. The fixture builds a skater with a body
 * and a left leg, gives it the controller from SkaterController and counts the events in a
 * SoundCue. Tests set parameters, move time on with world.Frame or Run, and read the state, the
 * counts or the parts' transforms. A parameter changes the state in a later frame, not when it is
 * set. The last test reads a controller from JSON and checks the errors for bad ones.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kStride = 0.8f; // seconds of one stride at speed 1

// A skater's controller: idle until moving, a striding loop with a sound cue once per stride,
// a jump while airborne, and a wave on the "Play" trigger that returns to idle when done.
std::shared_ptr<const AnimatorController> SkaterController() {
    auto c = std::make_shared<AnimatorController>();
    c->bools = {"isMoving", "isJumping"};
    c->triggers = {"Play"};
    // After the pose come the length in seconds and whether the clip loops; the events at the end
    // give a time in the clip and a function name.
    c->states = {{"Idle", ClipPose::Idle, 2, true, 1, {}},
                 {"Skate", ClipPose::Stride, kStride, true, 1, {{0.3f, "OnStride"}}},
                 {"Jump", ClipPose::Jump, 0.5f, false, 1, {}},
                 {"Wave", ClipPose::Wave, 1, false, 1, {{1, "OnWaveEnd"}}}};
    // A row is from, to, conditions, whether to wait for the clip's end, and the blend time in
    // seconds. Order matters on landing: with isMoving set both exits of Jump hold, and Skate,
    // listed first, has to win.
    c->transitions = {{"Any", "Jump", {{"isJumping", true}}, false, 0.1f},
                      {"Jump", "Skate", {{"isJumping", false}, {"isMoving", true}}, false, 0.1f},
                      {"Jump", "Idle", {{"isJumping", false}}, false, 0.1f},
                      {"Idle", "Skate", {{"isMoving", true}}, false, 0.2f},
                      {"Skate", "Idle", {{"isMoving", false}}, false, 0.2f},
                      {"Idle", "Wave", {{"Play", true}}, false, 0},
                      {"Wave", "Idle", {}, true, 0}};
    return c;
}

struct SoundCue : Component {
    int strides = 0;
    int waves = 0;
    void OnStride() { ++strides; }
    void OnWaveEnd() { ++waves; }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        Object& skater = world.CreateObject("Skater");
        body = &world.CreateObject("Body", &skater.transform());
        leftLeg = &world.CreateObject("LeftLeg", &body->transform());
        leftLeg->transform().SetLocalPosition({-0.2f, -0.5f, 0});
        // Settings come before Awake in content; here the object waits inactive for them.
        skater.SetActive(false);
        anim = &skater.AddComponent<Animator>();
        anim->controller = SkaterController();
        cue = &skater.AddComponent<SoundCue>();
        skater.SetActive(true);
        anim->AddEventReceiver("OnStride", cue, &SoundCue::OnStride);
        anim->AddEventReceiver("OnWaveEnd", cue, &SoundCue::OnWaveEnd);
    }
    // Runs a whole number of frames, rounded to the nearest: 0.3 s at 1/60 is 18. Rounding matters
    // because the float quotient may fall just short of the whole number.
    void Run(float seconds, float dt = kFrame) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i)
            world.Frame(dt);
    }

    World world;
    Object* body = nullptr;
    Object* leftLeg = nullptr;
    Animator* anim = nullptr;
    SoundCue* cue = nullptr;
};

TEST_F(AnimatorTest, BoolsReadTheSameByNameAndById) {
    // The hash is the bool's id, so a value set under either form has to be read back under the
    // other; a name never set reads false.
    const int moveHash = Animator::StringToHash("isMoving");
    EXPECT_EQ(moveHash, Animator::StringToHash("isMoving"));
    EXPECT_NE(moveHash, Animator::StringToHash("isJumping"));
    EXPECT_FALSE(anim->GetBool(moveHash));
    anim->SetBool(moveHash, true);
    EXPECT_TRUE(anim->GetBool("isMoving"));
    anim->SetBool("isMoving", false);
    EXPECT_FALSE(anim->GetBool(moveHash));
    EXPECT_FALSE(anim->GetBool("neverSet"));
}

TEST_F(AnimatorTest, BoolsDriveTheStatesAndBlendBetweenThem) {
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Idle"));
    anim->SetBool("isMoving", true);
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Skate"));
    EXPECT_TRUE(anim->isInTransition());
    Run(0.3f);
    EXPECT_FALSE(anim->isInTransition());

    anim->SetBool("isJumping", true);
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Jump"));
    Run(1); // a one-shot clip holds its last pose while the flag stays set
    EXPECT_TRUE(anim->IsInState("Jump"));
    anim->SetBool("isJumping", false);
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Skate")); // still moving: back to the stride

    anim->SetBool("isMoving", false);
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorTest, TriggerFiresOnceAndResetTriggerCancelsIt) {
    world.Frame(kFrame);
    anim->SetTrigger("Play");
    EXPECT_TRUE(anim->IsTriggerSet(Animator::StringToHash("Play")));
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Wave"));
    EXPECT_FALSE(anim->IsTriggerSet(Animator::StringToHash("Play"))); // consumed
    // Wave lasts 1 s and its event sits right at the end, so 1.1 s covers both the event and the
    // way back to Idle.
    Run(1.1f);
    EXPECT_TRUE(anim->IsInState("Idle")); // the wave went back when done, once
    EXPECT_EQ(cue->waves, 1);
    Run(1);
    EXPECT_TRUE(anim->IsInState("Idle"));

    anim->SetTrigger("Play");
    anim->ResetTrigger("Play");
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorTest, TriggerWaitsUntilAStateCanTakeIt) {
    anim->SetBool("isMoving", true);
    world.Frame(kFrame);
    anim->SetTrigger("Play"); // only idle answers it
    Run(0.5f);
    EXPECT_TRUE(anim->IsInState("Skate"));
    anim->SetBool("isMoving", false);
    // Two frames: the first goes from Skate to Idle, the second lets Idle take the trigger that
    // was still waiting.
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Wave"));
}

struct StrideCase {
    float speed;
    float dt;
    float seconds;
};

// gtest finds this by its name and the argument's namespace, and uses it to print a case's
// parameter.
void PrintTo(const StrideCase& c, std::ostream* os) {
    *os << "speed " << c.speed << ", frame " << c.dt << " s, " << c.seconds << " s";
}

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class StrideEventTest : public AnimatorTest, public ::testing::WithParamInterface<StrideCase> {};

TEST_P(StrideEventTest, FiresOncePerStride) {
    const StrideCase& c = GetParam();
    anim->SetBool("isMoving", true);
    anim->speed = c.speed;
    Run(c.seconds, c.dt);
    // The first frame enters the stride, so every frame plays it; the cue sits 0.3 s in.
    float played = c.speed * c.dt * std::lround(c.seconds / c.dt);
    // Cues fall at 0.3, 1.1, 1.9 s and so on. For 8.05 s at speed 1, (8.05 - 0.3) / 0.8 = 9.69,
    // floored to 9, plus the first cue makes 10. With 2 s frames three frames play 6 s: 5.7 / 0.8
    // = 7.1, so 8.
    int expected = static_cast<int>(std::floor((played - 0.3f) / kStride)) + 1;
    EXPECT_TRUE(anim->IsInState("Skate"));
    EXPECT_EQ(cue->strides, expected);
}

INSTANTIATE_TEST_SUITE_P(Speeds, StrideEventTest,
                         ::testing::Values(StrideCase{1, 1.0f / 60, 8.05f},
                                           StrideCase{2.4f, 1.0f / 60, 8.05f},
                                           StrideCase{0.8f, 1.0f / 30, 8.05f}, StrideCase{1, 0.25f, 8.1f},
                                           // frames longer than two strides each
                                           StrideCase{1, 2.0f, 6}));

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroHoldsIt) {
    anim->SetBool("isMoving", true);
    world.Frame(kFrame);
    float before = anim->stateTime();
    anim->speed = 2;
    // 0.1 s at speed 2 moves the clip by 0.2 s.
    world.Frame(0.1f);
    float after = anim->stateTime();
    EXPECT_NEAR(after - before, 0.2f, 1e-4f);
    anim->speed = 0;
    Quat pose = body->transform().localRotation();
    Run(1);
    EXPECT_EQ(anim->stateTime(), after);
    EXPECT_EQ(body->transform().localRotation(), pose);
    // The clip stands at about 1/60 + 0.2 = 0.22 s, short of the cue at 0.3 s.
    EXPECT_EQ(cue->strides, 0);
}

TEST_F(AnimatorTest, DisabledAnimatorKeepsItsLastPoseAndFiresNothing) {
    anim->SetBool("isMoving", true);
    Run(0.5f);
    // 0.5 s passes the cue at 0.3 s; the next, at 1.1 s, would come in the 3 s below if the
    // animator still ran.
    EXPECT_EQ(cue->strides, 1);
    anim->SetEnabled(false);
    Vec3 leg = leftLeg->transform().localEulerAngles();
    Run(3);
    EXPECT_EQ(cue->strides, 1);
    EXPECT_EQ(leftLeg->transform().localEulerAngles(), leg);
}

TEST_F(AnimatorTest, StrideMovesTheNamedPartsFromTheirRestPose) {
    anim->SetBool("isMoving", true);
    Run(0.5f);
    EXPECT_GT(Quat::Angle(body->transform().localRotation(), Quat::Identity()), 5);
    // The leg keeps its place on the body: poses turn and shift from the rest pose.
    EXPECT_NEAR(leftLeg->transform().localPosition().x, -0.2f, 1e-5f);
    Quat a = leftLeg->transform().localRotation();
    Run(kStride / 2);
    EXPECT_GT(Quat::Angle(leftLeg->transform().localRotation(), a), 5); // the legs take turns
}

// A pose that holds writes nothing, so nothing below the parts recomputes; a part that something
// else moved in between is posed again, to the same bits.
TEST_F(AnimatorTest, AHeldPoseWritesNothingButRestoresAMovedPart) {
    anim->SetBool("isJumping", true);
    Run(0.4f); // past the tuck, which the jump then holds
    Transform& leg = leftLeg->transform();
    // Taken while the tuck is held, so a later difference means that a transform was written.
    const unsigned bodyCount = body->transform().changeCount(), legCount = leg.changeCount();
    const Quat legPose = leg.localRotation();
    Run(0.05f);
    EXPECT_EQ(body->transform().changeCount(), bodyCount);
    EXPECT_EQ(leg.changeCount(), legCount);
    // Stands for something else turning the leg; the next frame has to notice and pose it again.
    leg.SetLocalRotation(Quat::Identity());
    Run(kFrame);
    EXPECT_TRUE(SameBits(leg.localRotation(), legPose));
    anim->SetBool("isJumping", false);
    anim->SetBool("isMoving", true);
    Run(0.5f);
    for (int frame = 0; frame < 3; ++frame) {
        const unsigned striding = leg.changeCount();
        Run(kFrame);
        EXPECT_NE(leg.changeCount(), striding) << "a stride moves the leg every frame";
    }
}

TEST_F(AnimatorTest, EventsForGoneReceiversOrWithoutReceiversAreSkipped) {
    Object& other = world.CreateObject("Other");
    auto& gone = other.AddComponent<SoundCue>();
    anim->AddEventReceiver("OnStride", &gone, &SoundCue::OnStride);
    // The receiver is still registered when its object goes, so the animator itself has to skip it
    // when the cue fires.
    world.Destroy(other);
    anim->SetBool("isMoving", true);
    Run(2);
    EXPECT_EQ(cue->strides, 3);
}

TEST(AnimatorContent, ControllerReadsInlineAndRejectsUnknownStatesAndParameters) {
    RegisterAnimComponents(ComponentRegistry::Instance());
    // Wraps the controller text in a scene with one object, so a case spells out just the part
    // that varies.
    auto scene = [](const char* controller) {
        return Json::parse(std::string(R"({"objects": [{"name": "Skater", "components": [
            {"type": "Animator", "speed": 1.5, "controller": )") +
                           controller + "}]}]}");
    };
    World world;
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(world, scene(R"({"bools": ["isMoving"],
        "states": [{"name": "Idle"}, {"name": "Skate", "pose": "stride", "length": 0.8,
                    "events": [{"time": 0.3, "function": "OnStride"}]}],
        "transitions": [{"from": "Idle", "to": "Skate", "conditions": [{"parameter": "isMoving"}]}]})"),
                                            "prefabs/skater.json", error))
        << error;
    auto* anim = world.Find("Skater")->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->controller);
    EXPECT_FLOAT_EQ(anim->speed, 1.5f);
    EXPECT_EQ(anim->controller->states[1].pose, ClipPose::Stride);
    EXPECT_EQ(anim->controller->states[1].events[0].function, "OnStride");
    // The condition gives no value in the JSON and is met by true.
    anim->SetBool("isMoving", true);
    world.Frame(kFrame);
    EXPECT_TRUE(anim->IsInState("Skate"));

    // One mistake each: a transition to a state that does not exist, a condition on an undeclared
    // parameter, and an unknown pose.
    for (const char* bad : {R"({"states": [{"name": "Idle"}], "transitions": [{"to": "Fly"}]})",
                            R"({"states": [{"name": "Idle"}], "transitions": [{"to": "Idle",
                                "conditions": [{"parameter": "isFlying"}]}]})",
                            R"({"states": [{"name": "Idle", "pose": "moonwalk"}]})"}) {
        World other;
        error.clear();
        EXPECT_FALSE(SceneLoader::BuildSceneJson(other, scene(bad), "prefabs/skater.json", error));
        // The text ends before the field's closing quote, so it also matches a longer path that
        // leads further into the controller.
        EXPECT_NE(error.find("prefabs/skater.json: object 'Skater': component 'Animator': field 'controller"),
                  std::string::npos)
            << error;
    }
}

} // namespace
