/*
 * Checks tweens, which move a value of an object from its current state to a target over time. A
 * static function of Tween starts one, chained setters add easing, loops, delay and callbacks, and
 * the Tweener system advances it in each world frame. Durations are chosen to fall on whole
 * frames, so 0.5 s is 30 frames and expected values follow from simple fractions. Several tests
 * also check what must not happen: late callbacks, changes after a cancel, or an old handle
 * reaching a newer tween.
 */
#include "platform/sequence/Tween.h"
#include "platform/core/World.h"
#include "platform/sequence/Tweener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;
// Objects start at scale 1, so with this target ScaleX is 1 plus the eased progress.
constexpr Vec3 kBig{2, 2, 2};

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }
    float ScaleX() const { return object.transform().localScale().x; }

    World world;
    Object& object = world.CreateObject("target");
};

// After 15 of 30 frames the scale is 1 + 15 / 30 = 1.5. The final value is compared exactly, so
// the last step must land on the target itself and not on a rounded sum.
TEST_F(TweenTest, AScaleTweenReachesItsTargetAtItsDurationAndCompletesOnce) {
    int completions = 0;
    Tween tween = Tween::Scale(object, kBig, 0.5f).OnComplete([&] { ++completions; });
    Frames(15);
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4f);
    Frames(14);
    EXPECT_LT(ScaleX(), 2.0f);
    EXPECT_TRUE(tween.active());
    Frames(1);
    EXPECT_EQ(object.transform().localScale(), kBig);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.active());
    Frames(60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.System<Tweener>().activeCount(), 0);
}

// Starts a tween from its Update in a given frame, as game code does.
struct StartsATween : Component {
    int64_t atFrame = 3;
    void Update() override {
        if (world().time().frameCount == atFrame) Tween::Scale(object(), kBig, 0.5f);
    }
};

// Started during frame 3, the tween must not use up any of that frame: the scale is still 1
// afterwards, and the 30 frames run from 4 to 33.
TEST_F(TweenTest, ATweenStartedInAFrameCountsFromTheNextOne) {
    object.AddComponent<StartsATween>();
    Frames(3);
    EXPECT_TRUE(Tween::IsTweening(object));
    EXPECT_EQ(ScaleX(), 1.0f);
    Frames(29);
    EXPECT_LT(ScaleX(), 2.0f);
    Frames(1);
    EXPECT_EQ(ScaleX(), 2.0f);
    EXPECT_FALSE(Tween::IsTweening(object));
}

// A loop setting with its outcome. The last frame is loops * 30; a ping-pong with an even count
// ends back at scale 1, the others end at 2.
struct LoopCase {
    LoopType type;
    int loops;
    float endScale;
    int completeFrame;
};

// Adds only the parameter interface to the existing fixture. TestWithParam would bring in a second
// Test base class.
class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// The completion must fall on the exact frame even in the case of 200 loops, so rounding may not
// add up to a whole frame over 6000 of them.
TEST_P(TweenLoopTest, LoopsEndWhereTheirCountSaysAndCompleteOnceAfterTheLast) {
    const LoopCase c = GetParam();
    int completions = 0;
    Tween tween =
        Tween::Scale(object, kBig, 0.5f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    Frames(c.completeFrame - 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tween.active());
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ScaleX(), c.endScale);
    Frames(60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ScaleX(), c.endScale);
}

// One ping-pong loop is one leg: 30 frames each at 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{LoopType::Restart, 1, 2, 30}, LoopCase{LoopType::Restart, 3, 2, 90},
                      LoopCase{LoopType::PingPong, 1, 2, 30}, LoopCase{LoopType::PingPong, 2, 1, 60},
                      LoopCase{LoopType::PingPong, 3, 2, 90}, LoopCase{LoopType::PingPong, 200, 1, 6000}));

TEST_F(TweenTest, PingPongComesBackWhileRestartStartsOver) {
    Object& other = world.CreateObject("other");
    // A loop count of 0 means endless.
    Tween::Scale(object, kBig, 0.5f).SetLoops(0, LoopType::PingPong);
    Tween::Scale(other, kBig, 0.5f).SetLoops(0, LoopType::Restart);
    Frames(40); // a third into the second leg
    // The first leg takes 30 frames and the next has run for 10 of its 30. Ping-pong is then a
    // third of the way down from 2, while restart is a third of the way up from 1.
    EXPECT_NEAR(ScaleX(), 2 - 1 / 3.0f, 1e-4f);
    EXPECT_NEAR(other.transform().localScale().x, 1 + 1 / 3.0f, 1e-4f);
}

// Halfway there, OutQuad gives 1 - 0.5 * 0.5 = 0.75, so the scale is 1.75. Frame 45 is halfway
// back and must show the same value; easing the return as a fresh leg from 2 to 1 would give 1.25.
TEST_F(TweenTest, PingPongPlaysTheEaseBackwardsOnItsWayBack) {
    Tween::Scale(object, kBig, 0.5f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::PingPong);
    Frames(15);
    float there = ScaleX();
    Frames(30);
    EXPECT_NEAR(ScaleX(), there, 1e-4f);
    EXPECT_NEAR(there, 1.75f, 1e-4f);
}

TEST_F(TweenTest, EndlessTweensNeverComplete) {
    int completions = 0;
    Tween tween =
        Tween::Scale(object, kBig, 0.5f).SetLoops(0, LoopType::PingPong).OnComplete([&] { ++completions; });
    Frames(600);
    EXPECT_TRUE(tween.active());
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(ScaleX(), 1.0f, 1e-4f); // 20 legs: back at the start
}

// Time stops after 15 frames. The unscaled tween finishes during the stop, and the other one keeps
// its 1.5 and needs its remaining 15 frames later.
TEST_F(TweenTest, GameTweensFreezeAtTimeScaleZeroWhileUnscaledOnesRunOn) {
    Object& ui = world.CreateObject("ui");
    int uiCompletions = 0;
    Tween::Scale(object, kBig, 0.5f);
    Tween::Scale(ui, kBig, 0.5f).SetUnscaled().OnComplete([&] { ++uiCompletions; });
    Frames(15);
    world.time().timeScale = 0;
    Frames(30);
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4f);
    EXPECT_EQ(ui.transform().localScale(), kBig);
    EXPECT_EQ(uiCompletions, 1);
    world.time().timeScale = 1;
    Frames(15);
    EXPECT_EQ(ScaleX(), 2.0f);
}

TEST_F(TweenTest, CancelAllEndsOnlyThatObjectsTweensAndCallsCompletionOnlyIfAsked) {
    Object& other = world.CreateObject("other");
    int completions = 0, otherCompletions = 0, calls = 0;
    Tween::Scale(object, kBig, 0.5f).OnComplete([&] { ++completions; });
    Tween::MoveLocal(object, Vec3{0, 4, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tween::DelayedCall(object, 0.25f, [&] { ++calls; });
    Tween::Scale(other, kBig, 0.5f).OnComplete([&] { ++otherCompletions; });
    // 6 frames are 0.1 s, so the tweens and the delayed call are all still pending when they are
    // cancelled.
    Frames(6);
    Tween::CancelAll(object);
    Vec3 frozenScale = object.transform().localScale();
    Vec3 frozenPosition = object.transform().localPosition();
    EXPECT_FALSE(Tween::IsTweening(object));
    EXPECT_TRUE(Tween::IsTweening(other));
    Frames(30);
    EXPECT_EQ(object.transform().localScale(), frozenScale);
    EXPECT_EQ(object.transform().localPosition(), frozenPosition);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(otherCompletions, 1);

    Tween::Scale(object, Vec3{3, 3, 3}, 0.5f).OnComplete([&] { ++completions; });
    Tween::DelayedCall(object, 0.25f, [&] { ++calls; });
    Frames(6);
    Tween::CancelAll(object, true);
    // No frame has run since the cancel, so the completion and the delayed call were both made
    // from inside CancelAll.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(ScaleX(), 3.0f); // completion is called, the target is not snapped to
}

// One update for each of the 5 frames before the destruction, then nothing more, and no completion
// either.
TEST_F(TweenTest, TweensOfADestroyedObjectEndQuietly) {
    int updates = 0, completions = 0;
    Tween tween = Tween::Value(object, 0, 1, 0.5f).OnUpdate([&](float) { ++updates; }).OnComplete([&] {
        ++completions;
    });
    Frames(5);
    world.Destroy(object);
    Frames(60);
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tween.active());
    EXPECT_EQ(world.System<Tweener>().activeCount(), 0);
}

TEST_F(TweenTest, ADelayedTweenTakesOverFromTheOneBeforeIt) {
    // A sweeping obstacle: to y = 3 in 0.5 s, then between 3 and -5 for ever, 1 s each way.
    object.transform().SetLocalPosition(Vec3{7, 0, 0});
    Tween::MoveLocalY(object, 3, 0.5f).SetEase(Ease::OutSine);
    // The start value must be read when the delay is over, not here: y is 0 now, but the sweep has
    // to begin from the 3 left by the first tween. The delay applies once, not before each leg.
    Tween::MoveLocalY(object, -5, 1).SetEase(Ease::InOutQuad).SetLoops(0, LoopType::PingPong).SetDelay(0.5f);
    Frames(30);
    EXPECT_NEAR(object.transform().localPosition().y, 3.0f, 1e-4f);
    EXPECT_TRUE(Tween::IsTweening(object));
    Frames(60);
    EXPECT_NEAR(object.transform().localPosition().y, -5.0f, 1e-4f);
    Frames(30);
    // Halfway up from -5 to 3 the eased progress is 0.5, which gives -5 + 8 * 0.5 = -1.
    EXPECT_NEAR(object.transform().localPosition().y, -1.0f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(object.transform().localPosition().y, 3.0f, 1e-4f);
    EXPECT_EQ(object.transform().localPosition().x, 7.0f);
}

TEST_F(TweenTest, PauseHoldsResumeGoesOnAndResetRewinds) {
    Tween tween = Tween::Scale(object, kBig, 0.5f);
    Frames(15);
    tween.Pause();
    EXPECT_TRUE(tween.paused());
    Frames(30);
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4f);
    tween.Reset();
    // The rewind shows at once, without a frame in between, and the tween stays paused. After the
    // resume it needs its full 30 frames again.
    EXPECT_EQ(ScaleX(), 1.0f);
    EXPECT_TRUE(tween.paused());
    Frames(30);
    EXPECT_EQ(ScaleX(), 1.0f);
    tween.Resume();
    Frames(29);
    EXPECT_TRUE(tween.active());
    Frames(1);
    EXPECT_EQ(ScaleX(), 2.0f);
    EXPECT_FALSE(tween.active());
}

TEST_F(TweenTest, AValueTweenReportsEachStepAndEndsOnItsTarget) {
    std::vector<float> values;
    Tween::Value(object, 10, 30, 0.5f).OnUpdate([&](float v) { values.push_back(v); });
    Frames(40);
    // One report per frame of the duration. The start value 10 is not among them, and the 10 extra
    // frames add nothing.
    ASSERT_EQ(values.size(), 30u);
    EXPECT_NEAR(values.front(), 10 + 20 / 30.0f, 1e-4f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 30.0f);
}

TEST_F(TweenTest, AZRotationTurnsTheLocalZAngleAndKeepsTheOthers) {
    object.transform().SetLocalEulerAngles(Vec3{10, 0, 15});
    std::vector<float> angles;
    Tween::RotateZ(object, -15, 0.5f).OnUpdate([&](float z) { angles.push_back(z); });
    Frames(15);
    EXPECT_NEAR(angles.back(), 0.0f, 1e-3f);
    Frames(15);
    Vec3 e = object.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    // Angles read back from the transform lie between 0 and 360, so -15 appears as 345, while the
    // callback gets the plain -15.
    EXPECT_NEAR(e.z, 345.0f, 1e-3f);
    EXPECT_EQ(angles.back(), -15.0f);
}

TEST_F(TweenTest, ADelayedCallRunsOnceAndTheUnscaledOneRunsWhileFrozen) {
    std::vector<int64_t> game, unscaled;
    Tween::DelayedCall(object, 0.25f, [&] { game.push_back(world.time().frameCount); });
    Tween::DelayedCall(object, 0.25f, [&] { unscaled.push_back(world.time().frameCount); }).SetUnscaled();
    world.time().timeScale = 0;
    Frames(30);
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(unscaled, (std::vector<int64_t>{15}));
    world.time().timeScale = 1;
    Frames(30);
    // The 30 frozen frames do not count towards the 0.25 s, so the call comes 15 frames later, in
    // frame 45.
    EXPECT_EQ(game, (std::vector<int64_t>{45}));
}

// If the second tween lands in the slot of the first, a handle that knew only the slot would pause
// and cancel the wrong one.
TEST_F(TweenTest, AStaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
    Tween first = Tween::Scale(object, kBig, 0.1f);
    Frames(10);
    ASSERT_FALSE(first.active());
    Tween second = Tween::Scale(object, Vec3{3, 3, 3}, 0.5f);
    first.Pause();
    first.Cancel();
    EXPECT_TRUE(second.active());
    EXPECT_FALSE(second.paused());
}

TEST_F(TweenTest, CallbacksMayStartAndEndTweensWhileTheyRun) {
    // A completion that starts the next tween, like a rocking loop after its first tilt.
    Tween loop;
    Tween::RotateZ(object, 15, 0.25f).OnComplete([&] {
        // The new tween starts from the angle 15, so the completion has to run after the final
        // value has been written.
        loop = Tween::RotateZ(object, -15, 0.5f).SetLoops(0, LoopType::PingPong);
    });
    // An update that fills past the pool, then ends its own tween from inside.
    Object& spawner = world.CreateObject("spawner");
    std::vector<Object*> spawned;
    // Declared apart from its assignment because the callback refers to it. The callback first
    // runs in a frame, when the handle is already set.
    Tween self;
    int updates = 0;
    self = Tween::Value(spawner, 0, 1, 1).OnUpdate([&](float) {
        ++updates;
        // Starting more tweens than the pool holds means that storage may have to grow while this
        // callback is still running.
        for (uint32_t i = 0; i < Tweener::kPoolSize + 10; ++i) {
            spawned.push_back(&world.CreateObject("s"));
            Tween::Scale(*spawned.back(), kBig, 0.5f);
        }
        self.Cancel(true);
    });
    // The tilt ends at frame 15; the loop counts from frame 16, so frame 52 is 7 frames into its
    // way back from -15: -15 + 30 * 7 / 30 = -8.
    Frames(52);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(self.active());
    // The last object got its tween after the pool was used up, and that tween must still run to
    // its end.
    EXPECT_EQ(spawned.back()->transform().localScale(), kBig);
    EXPECT_TRUE(loop.active());
    // The -8 worked out above reads back as 360 - 8 = 352.
    EXPECT_NEAR(object.transform().localEulerAngles().z, 352.0f, 1e-3f);
}

} // namespace
