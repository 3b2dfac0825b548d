/*
 * Walks a player past the tutorial's distances and checks when each tip opens, what it shows and
 * how it closes. Level builds the panel and the player, and MoveTo sets the player's z and runs
 * one frame, in which the controller can react. An open tip sets the time scale to 0, so its hand
 * and its tap delay run on unscaled time. A tap closes the tip and lets the game go on, and the
 * tap on the last tip stores that the tutorial is done.
 */
#include "UiTestSupport.h"

#include "core/EventManager.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/TutorialController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;
using Managers::EventManager;
using UiTest::MakeRect;

namespace {

// The middle of a 540 x 960 screen, where the panel covers the play area and takes the tap.
constexpr Vec2 kScreenMiddle{270, 480};

// One level with the tutorial panel over the play area, and a player that the test moves.
struct Level {
    // The distances and texts are filled in before the first frame, and the player is announced
    // only after it, so the controller has had its start when the event arrives.
    explicit Level(std::vector<float> distances) {
        Object& canvas = UiTest::MakeCanvas(world);
        Object& panel = MakeRect(world, "Tutorial", canvas, true);
        panel.AddComponent<Engine::Image>().color = {0, 0, 0, 0.5f};
        group = &panel.AddComponent<Engine::CanvasGroup>();
        group->alpha = 0;
        // A hidden panel must let taps through to the game; the controller turns blocking on while
        // a tip is open.
        group->blocksRaycasts = false;
        Object& card = MakeRect(world, "Card", panel);
        text = &MakeRect(world, "Label", MakeRect(world, "TextBox", card)).AddComponent<Engine::Text>();
        hand = &MakeRect(world, "Hand", card);
        MakeRect(world, "TapToContinue", panel);
        tutorial = &panel.AddComponent<TutorialController>();
        tutorial->tutorialDistances = distances;
        // One text for each distance, numbered so that a test can tell from the label which tip is
        // open.
        for (size_t i = 0; i < distances.size(); ++i)
            tutorial->tutorialTexts.push_back("tip " + std::to_string(i));
        player = &world.CreateObject("Player");
        world.Frame(1.0f / 60);
        EventManager::Instance().ONOnSetPlayerTransform(*player);
    }
    // Sets the place first and then runs the frame, so a tip due at z is already open when this
    // returns.
    void MoveTo(float z) {
        player->transform().SetPosition({0, 0, z});
        world.Frame(1.0f / 60);
    }
    [[nodiscard]] bool frozen() { return world.time().timeScale == 0; }
    [[nodiscard]] float handY() const {
        return hand->GetComponent<Engine::RectTransform>()->anchoredPosition.y;
    }

    // Owns the objects that the pointers below refer to, so they hold only as long as the level
    // does.
    World world;
    Engine::CanvasGroup* group = nullptr;
    Engine::Text* text = nullptr;
    Object* hand = nullptr;
    TutorialController* tutorial = nullptr;
    Object* player = nullptr;
};

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override { PreferenceStore::CloseShared(); }
};

TEST_F(TutorialTest, FirstPlayShowsTheTipsInOrderAndTheLastTapFinishesTheTutorial) {
    Level level({10, 40, 80});
    // Just short of the first distance nothing opens; at exactly 10 the tip does, so the limit
    // itself counts as reached.
    level.MoveTo(9.9f);
    EXPECT_FALSE(level.frozen());
    EXPECT_FLOAT_EQ(level.group->alpha, 0);

    level.MoveTo(10);
    ASSERT_TRUE(level.frozen());
    EXPECT_FLOAT_EQ(level.group->alpha, 1);
    EXPECT_TRUE(level.group->blocksRaycasts);
    EXPECT_EQ(level.text->text, "tip 0");
    EXPECT_EQ(level.hand->transform().localScale(), Vec3::One());
    EXPECT_EQ(level.hand->GetComponent<Engine::RectTransform>()->anchoredPosition, (Vec2{200, -600}));
    // Half of a one-second swipe from -600 to 0 leaves the hand at -300. The wait also takes the
    // tip past the first 0.4 s, in which taps are ignored.
    UiTest::Run(level.world, 0.5);
    EXPECT_NEAR(level.handY(), -300, 12) << "the hand swipes up while the game is frozen";
    UiTest::Tap(level.world, kScreenMiddle);
    EXPECT_FALSE(level.frozen());
    EXPECT_FLOAT_EQ(level.group->alpha, 0);
    EXPECT_FALSE(level.group->blocksRaycasts);

    level.MoveTo(40);
    ASSERT_TRUE(level.frozen());
    EXPECT_EQ(level.text->text, "tip 1");
    EXPECT_FLOAT_EQ(level.handY(), 0);
    UiTest::Run(level.world, 0.5);
    EXPECT_NEAR(level.handY(), -300, 12) << "a downward swipe";
    UiTest::Tap(level.world, kScreenMiddle);
    EXPECT_FALSE(level.frozen());

    level.MoveTo(80);
    ASSERT_TRUE(level.frozen());
    EXPECT_EQ(level.text->text, "tip 2");
    // This tip has no gesture to show, so its hand is scaled to nothing.
    EXPECT_EQ(level.hand->transform().localScale(), Vec3::Zero());
    UiTest::Run(level.world, 0.5);
    // Nothing is stored while the last tip is still open; only the tap that closes it writes the
    // key.
    EXPECT_FALSE(PreferenceStore::Shared().HasKey("Tutorial"));
    UiTest::Tap(level.world, kScreenMiddle);
    EXPECT_FALSE(level.frozen());
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Tutorial"), 1);

    level.MoveTo(200);
    EXPECT_FALSE(level.frozen()) << "no tip opens again in this level";
}

// The frame a tip freezes is the one the player looks at while reading it: the tip waits while
// the view looks away from the skater and while it blends over to it, and opens once it rests.
TEST_F(TutorialTest, ATipWaitsForAViewThatHasSettledOnTheSkater) {
    Level level({10});
    // A child of the player, so MoveTo carries it along and the chase camera has a moving target.
    Object& skater = level.world.CreateObject("Skater", &level.player->transform());
    Object& main = level.world.CreateObject("Main Camera");
    main.tag = "MainCamera";
    const auto& camera = main.AddComponent<Engine::Camera>();
    auto& brain = main.AddComponent<Engine::CameraBrain>();
    brain.blendTime = 0.5f;
    auto& away = level.world.CreateObject("Away").AddComponent<Engine::VirtualCamera>();
    // Higher than the chase camera's 10, so this view is the active one until the chase is raised
    // to 30.
    away.priority = 20;
    away.transform().SetPosition({0, 2, 40}); // looking on along the course, the skater behind it
    auto& chase = level.world.CreateObject("Chase").AddComponent<Engine::VirtualCamera>();
    chase.priority = 10;
    chase.follow = skater.weak();
    chase.lookAt = skater.weak();
    chase.followOffset = {0, 2, -6};
    level.MoveTo(0); // the view takes its first place, short of the tip

    // Goes from 12 to 14.9, beyond the tip's distance of 10, so only the view can be holding the
    // tip back.
    for (int i = 0; i < 30; ++i)
        level.MoveTo(12 + 0.1f * static_cast<float>(i));
    EXPECT_FALSE(level.frozen()) << "the view does not show the skater";

    chase.priority = 30;
    int frames = 0;
    // The limit of 120 frames, 2 seconds, keeps the loop from running forever if the tip never
    // opens; the assertion after it then fails.
    while (!level.frozen() && frames < 120)
        level.MoveTo(15 + 0.1f * static_cast<float>(++frames));
    ASSERT_TRUE(level.frozen());
    EXPECT_GE(frames, 29) << "a 0.5 s blend runs for 30 frames";
    EXPECT_FALSE(brain.isBlending());
    EXPECT_EQ(brain.activeCamera(), &chase);
    // Uses the width to height ratio of the test screen, 0.5625, as the sides of the view depend
    // on it.
    Engine::ViewportPoint feet = camera.WorldToViewportPoint(skater.transform().position(), 540.0f / 960);
    EXPECT_TRUE(feet.OnScreen(camera.nearClipPlane, camera.farClipPlane));
}

// The early tap leaves the tip open and a later one closes it. The delay has to count unscaled
// time, because the game's own clock stands still while the tip is open.
TEST_F(TutorialTest, ATapIsIgnoredForTheFirstFourTenthsOfASecond) {
    Level level({10});
    level.MoveTo(12);
    ASSERT_TRUE(level.frozen());
    UiTest::Run(level.world, 0.3);
    UiTest::Tap(level.world, kScreenMiddle); // lands before 0.4 s have passed
    EXPECT_TRUE(level.frozen());
    UiTest::Run(level.world, 0.1);
    UiTest::Tap(level.world, kScreenMiddle);
    EXPECT_FALSE(level.frozen());
}

// At 50 both distances are behind the player, yet the tips open one after the other: the tap
// closes the first, and the second opens without the player moving.
TEST_F(TutorialTest, APlayerAlreadyPastTheNextTipOpensItOnTheNextFrame) {
    Level level({10, 40});
    level.MoveTo(50);
    UiTest::Run(level.world, 0.5);
    UiTest::Tap(level.world, kScreenMiddle);
    EXPECT_TRUE(level.frozen());
    EXPECT_EQ(level.text->text, "tip 1");
}

// Progress through the tips lives only in the level, so a new one begins again at tip 0 until the
// last tip has been closed.
TEST_F(TutorialTest, ADeathAfterTheFirstTipStartsOverOnTheNextLoad) {
    {
        Level level({10, 40, 80});
        level.MoveTo(10);
        UiTest::Run(level.world, 0.5);
        UiTest::Tap(level.world, kScreenMiddle);
        EXPECT_FALSE(level.frozen());
    } // the level ends here
    EXPECT_FALSE(PreferenceStore::Shared().HasKey("Tutorial"));
    Level again({10, 40, 80});
    again.MoveTo(10);
    EXPECT_TRUE(again.frozen());
    EXPECT_EQ(again.text->text, "tip 0");
}

TEST_F(TutorialTest, AfterCompletionNoTipShowsAndTheTimeScaleIsLeftAlone) {
    // Stored before the level is built, so the controller finds the tutorial already completed.
    PreferenceStore::Shared().SetInt("Tutorial", 1);
    Level level({10, 40, 80});
    // Neither 0 nor 1, so both a freeze and a reset to normal speed would show.
    level.world.time().timeScale = 0.5f;
    for (float z : {10.0f, 40.0f, 80.0f})
        level.MoveTo(z);
    EXPECT_FLOAT_EQ(level.world.time().timeScale, 0.5f);
    EXPECT_FLOAT_EQ(level.group->alpha, 0);
}

struct HandCase {
    int tip;
    float at;    // unscaled seconds after the tip opened
    float y;     // the hand's anchored y then
    bool hidden; // scaled to nothing
};

class HandTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandTest, EachTipMovesItsHandAsItsGestureDoes) {
    PreferenceStore::CloseShared();
    HandCase c = GetParam();
    Level level({10, 20, 30, 40, 50});
    // Opens and closes the earlier tips by direct calls, without waiting for the tap delay. Tip n
    // opens at 10 x (n + 1), so tip 3 needs a z of 40.
    for (int tip = 0; tip < c.tip; ++tip) {
        level.MoveTo(10.0f * static_cast<float>(tip + 1));
        level.tutorial->ShowTapToContinue();
        level.tutorial->CloseTutorial();
    }
    level.MoveTo(10.0f * static_cast<float>(c.tip + 1));
    // The index moves on when a tip closes, so while one is open it names that tip.
    ASSERT_EQ(level.tutorial->tutorialIndex, c.tip);
    UiTest::Run(level.world, c.at);
    EXPECT_EQ(level.hand->transform().localScale(), c.hidden ? Vec3::Zero() : Vec3::One());
    if (!c.hidden) {
        // A steady swipe covers 600 units in 60 frames, or 10 a frame, so 12 allows for about one
        // frame of difference.
        EXPECT_NEAR(level.handY(), c.y, 12);
    }
}

// The smooth tip's curve: sine ease-in-out, back and forth.
float Smooth(float from, float to, float t) {
    // At t = 0.25 about 0.146 of the way is done: from -600 to 0 that is about -512, well apart
    // from the -450 of a steady swipe.
    return from + (to - from) * (1 - std::cos(3.14159265f * t)) / 2;
}

// Times above 1 s look at the second round, which tells a swipe that restarts from one that turns
// back. The y of the hidden hand's case is not checked.
INSTANTIATE_TEST_SUITE_P(
    Tips, HandTest,
    ::testing::Values(HandCase{0, 0.25f, -450, false}, HandCase{0, 1.25f, -450, false}, // restarts from -600
                      HandCase{1, 0.25f, -150, false}, HandCase{1, 1.25f, -150, false}, // restarts from 0
                      HandCase{2, 0.5f, 0, true}, HandCase{3, 0.25f, Smooth(-600, 0, 0.25f), false},
                      HandCase{3, 1.25f, Smooth(0, -600, 0.25f), false}, // on its way back down
                      HandCase{4, 0.25f, -150, false}));

} // namespace
