/*
 * Runs the success and fail screens through their timelines after a level end and checks when they
 * open, fade, play music, show the leaderboard and pop in their parts. The tests run twice, with
 * the parameter serving both as the value raised at the level end and as the choice of the screen
 * expected to open. A scene source builds both screens for whichever scene is loaded and records
 * its index, which is how a reload or a step to the next level is seen. EndLevel notes the moment
 * that the trace times are measured from.
 */
#include "UiTestSupport.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/Easings.h"
#include "ui/FailScreenController.h"
#include "ui/SuccessScreenController.h"

#include <gtest/gtest.h>

#include <algorithm>

using Engine::Object;
using Engine::World;
using Managers::EventManager;
using UiTest::MakeRect;

namespace {

// Points into one built screen. The world owns the objects, so the pointers are good until the
// next scene load, when the scene source fills in new ones.
struct Screen {
    Object* root = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Object* background = nullptr;
    Object* shine = nullptr;
    Object* ribbon = nullptr;
    Object* button = nullptr;
    Object* emoji = nullptr;
};

// A level whose canvas holds both end screens as the content lays them out; every scene of the
// build is this level, so the loads it asks for can be counted.
class EndScreensTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The preference store and the leaderboard are shared by the whole process, so both are
        // reset to keep one test's results out of the next.
        Engine::PreferenceStore::CloseShared();
        Engine::Leaderboard::Instance().ResetForTests();
        UiTest::MakeAudio(world);
        // The lambda captures the fixture, so a load asked for later in a test also updates the
        // load list and both Screen members.
        world.SetSceneSource(4, [this](World& w, int index, std::string&) {
            loads.push_back(index);
            w.CreateObject("EventManager").AddComponent<EventManager>();
            w.CreateObject("GameManager").AddComponent<Managers::GameManager>();
            Object& canvas = UiTest::MakeCanvas(w);
            // The last two arguments are the child indices of the button and the ribbon; they
            // differ between the screens because the child lists are ordered differently. The
            // controller is added once the children exist.
            success =
                Build(canvas, "SuccessScreen", {"Background", "Shine", "Ribbon", "Continue", "Emoji"}, 3, 2);
            success.root->AddComponent<UI::SuccessScreenController>();
            fail = Build(canvas, "FailScreen", {"Background", "Ribbon", "TryAgain", "Shine", "CryingEmoji"},
                         2, 1);
            fail.root->AddComponent<UI::FailScreenController>();
            return true;
        });
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(1, error)) << error;
        world.Frame(1.0f / 60);
    }
    Screen Build(Object& canvas, const char* name, std::vector<const char*> children, int buttonAt,
                 int ribbonAt) {
        Screen s;
        s.root = &MakeRect(world, name, canvas, true);
        s.group = &s.root->AddComponent<Engine::CanvasGroup>();
        // The screen starts invisible and closed to input, so a test that later finds it open
        // knows the controller did it.
        s.group->alpha = 0;
        s.group->interactable = false;
        s.group->blocksRaycasts = false;
        for (int i = 0; i < static_cast<int>(children.size()); ++i) {
            Object& child = MakeRect(world, children[static_cast<size_t>(i)], *s.root);
            child.AddComponent<Engine::Image>();
            child.SetActive(false);
            if (i == buttonAt) child.AddComponent<Engine::Button>();
            // A scale of zero lets the pop-in be followed from its very start; the other children
            // keep their size.
            if (i == buttonAt || i == ribbonAt) child.transform().SetLocalScale(Vec3::Zero());
        }
        auto at = [&](const char* n) { return &s.root->transform().Find(n)->object(); };
        s.background = at("Background");
        s.shine = at("Shine");
        s.ribbon = at("Ribbon");
        // The button and the emoji are taken by position because their names differ between the
        // two screens, while the other three are found by name.
        s.button = &s.root->transform().GetChild(buttonAt)->object();
        s.emoji = &s.root->transform().GetChild(4)->object();
        return s;
    }
    [[nodiscard]] Screen& Opened() { return GetParam() ? success : fail; }
    [[nodiscard]] Screen& Other() { return GetParam() ? fail : success; }
    // Seconds after the level end at which each call of `kind` came.
    std::vector<double> CallTimes(const std::string& kind, const std::string& call) {
        // Times come from the unscaled clock and are made relative to endedAt, so EndLevel must
        // have run first. Entries of the same kind but with another call are dropped.
        std::vector<double> at;
        for (const auto& line : trace.Take(kind))
            if (line["call"] == call) at.push_back(line["u"].get<double>() - endedAt);
        return at;
    }
    void EndLevel() {
        // Noted before the event is raised, because the fail screen already opens while the event
        // is being handled.
        endedAt = world.time().unscaledTime;
        EventManager::Instance().OnONLevelEnd(GetParam());
    }

    World world;
    UiTest::TraceTap trace{world};
    std::vector<int> loads;
    Screen success, fail;
    double endedAt = 0;
};

TEST_P(EndScreensTest, EachScreenOpensOnlyForItsValueAndTheSuccessScreenASecondLate) {
    EndLevel();
    EXPECT_EQ(Opened().background->activeSelf(), !GetParam()); // the fail screen opens in the same frame
    // 0.95 s and then 1.05 s enclose the success screen's delay of 1 s.
    UiTest::Run(world, 0.95);
    EXPECT_EQ(Opened().background->activeSelf(), !GetParam());
    UiTest::Run(world, 0.1);
    EXPECT_TRUE(Opened().background->activeSelf());
    // Four more seconds give the other screen ample time to open by mistake before it is checked.
    UiTest::Run(world, 4);
    EXPECT_FALSE(Other().background->activeSelf());
    EXPECT_FLOAT_EQ(Other().group->alpha, 0);
    EXPECT_FALSE(Other().group->interactable);
    EXPECT_GT(Opened().group->alpha, 0.99f);
    EXPECT_TRUE(Opened().group->interactable);
    EXPECT_TRUE(Opened().group->blocksRaycasts);
}

TEST_P(EndScreensTest, FollowsItsTimeline) {
    const double open = GetParam() ? 1.0 : 0.0;
    const double slack = 1.5 / 60;
    EndLevel();
    // At 0.45 s the fade of half a second is still running, and at 0.55 s it is over. The success
    // screen takes input during the fade, the fail screen after it.
    UiTest::Run(world, open + 0.45);
    EXPECT_EQ(Opened().group->interactable, GetParam()) << "input waits for the fade on the fail screen";
    UiTest::Run(world, 0.1);
    EXPECT_TRUE(Opened().group->interactable);
    UiTest::Run(world, 5);

    auto music = CallTimes("audio", GetParam() ? "PlayWinMusic" : "PlayFailMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_NEAR(music[0], open, slack);
    // The leaderboard is due 1 s after the screen opens, so 2 s after the level end for a win and
    // 1 s for a loss.
    auto shows = trace.Take("leaderboard");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_NEAR(shows[0]["u"].get<double>() - endedAt, open + 1.0, slack);
    EXPECT_EQ(shows[0]["success"], GetParam());
    EXPECT_NEAR(Opened().ribbon->transform().localScale().x, 1, 0.01);
    EXPECT_NEAR(Opened().button->transform().localScale().x, 1, 0.01);
}

TEST_P(EndScreensTest, ButtonPopsInAfterTwoSecondsOfWaiting) {
    const double open = GetParam() ? 1.0 : 0.0;
    EndLevel();
    // At 2.95 s after opening the button is still at scale 0, and 0.25 s later it is past half.
    // Not being exactly 1 shows that it was caught in the middle of the pop and did not jump to
    // full size.
    UiTest::Run(world, open + 2.95);
    EXPECT_FLOAT_EQ(Opened().button->transform().localScale().x, 0);
    UiTest::Run(world, 0.25);
    float mid = Opened().button->transform().localScale().x;
    EXPECT_GT(mid, 0.5f);
    EXPECT_NE(mid, 1.0f);
}

TEST_P(EndScreensTest, OnlyTheFailScreenShowsItsShine) {
    EndLevel();
    UiTest::Run(world, 1.5);
    EXPECT_TRUE(Opened().ribbon->activeSelf());
    EXPECT_TRUE(Opened().button->activeSelf());
    EXPECT_TRUE(Opened().emoji->activeSelf());
    EXPECT_EQ(Opened().shine->activeSelf(), !GetParam());
}

TEST_P(EndScreensTest, DoubleClickMovesOnOnce) {
    EndLevel();
    UiTest::Run(world, 5);
    auto* button = Opened().button->GetComponent<Engine::Button>();
    button->Click();
    // The second click comes before a frame has run, while the old level is still there. One
    // haptic, one sound and one further load show that the first click already used the button up.
    button->Click();
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    // The list starts with the 1 that SetUp loaded; a win adds scene 2 and a loss adds scene 1
    // again.
    EXPECT_EQ(loads, (std::vector<int>{1, GetParam() ? 2 : 1}));
    auto haptics = trace.Calls("haptic");
    EXPECT_EQ(std::count(haptics.begin(), haptics.end(), "Pop"), 1);
    EXPECT_EQ(CallTimes("audio", "PlayButtonClick").size(), 1u);
}

TEST_P(EndScreensTest, FadeWithFifthOfASecondFramesStopsAtItsLastStepBelowHalfASecond) {
    // Makes 0.2 s the latest frame length before the level ends, in place of the 1/60 from SetUp.
    world.Frame(0.2f);
    EndLevel();
    UiTest::Run(world, GetParam() ? 1.0 : 0.0, 0.2f); // the success screen's delay
    std::vector<float> alphas;
    // In steps of 0.2 s the fade of 0.5 s stands at 0, 0.4 and 0.8 of its time: 1 - 0.6^2 = 0.64
    // and 1 - 0.2^2 = 0.96. The next step would fall at 0.6 s, past the end, so the alpha stays at
    // 0.96.
    for (int i = 0; i < 4; ++i) {
        alphas.push_back(Opened().group->alpha);
        world.Frame(0.2f);
    }
    EXPECT_NEAR(alphas[0], 0, 1e-6);
    EXPECT_NEAR(alphas[1], 0.64f, 1e-6);
    EXPECT_NEAR(alphas[2], 0.96f, 1e-6);
    EXPECT_FLOAT_EQ(alphas[3], alphas[2]); // not snapped to 1
    EXPECT_FLOAT_EQ(alphas[2], Easings::QuadEaseOut(0.4f, 0, 1, 0.5f));
    // The ribbon began in the frame after the fade's last step, at counter 0, and has taken one step.
    EXPECT_FLOAT_EQ(Opened().ribbon->transform().localScale().x, Easings::easeOutBack(0, 1, 0.4f, 1.5f));
}

INSTANTIATE_TEST_SUITE_P(Screens, EndScreensTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Success" : "Fail"; });

} // namespace
