/*
 * Plays the screen after a win and checks what it pays, shows and stores, and when it ends the
 * level. Build sets the preferences and makes the panel by hand, Win sends the result over the
 * event bus and runs frames, and Ends records the payments and level ends that come back. The
 * payment is coins times multiplier. After it the level ends by itself, unless the reward meter
 * fills up, in which case the summary waits for the claim.
 */
#include "ui/Summary.h"
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;
using Managers::EventManager;

namespace {

// Listens on the event bus in place of the game. The world pointer must be set before the first
// level end arrives, as the time is read through it.
struct Ends {
    std::vector<double> at;
    std::vector<int> coins;
    World* world;
    void OnEnd(bool success) {
        // Only wins are recorded, so an empty list means that no successful end was raised.
        if (success) at.push_back(world->time().time);
    }
    void OnCoins(int n) { coins.push_back(n); }
};

class SummaryTest : public ::testing::Test {
protected:
    // The preferences are written before the summary exists, so it can only start from these
    // values. A rewardIndex of 3 stands for all three rewards claimed, since the lists below hold
    // indices 0 to 2.
    void Build(bool tutorial, int percent, int rewardIndex = 0) {
        PreferenceStore::CloseShared();
        PreferenceStore& prefs = PreferenceStore::Shared();
        prefs.SetInt("Percent", percent);
        prefs.SetInt("RewardIndex", rewardIndex);
        prefs.SetInt("Skate", rewardIndex);
        Object& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        // No test here taps by position; the buttons are clicked by direct calls, so the raycaster
        // can stay off.
        canvas.AddComponent<Engine::GraphicRaycaster>().SetEnabled(false);
        Object& root = Add("Summary", canvas);
        group = &root.AddComponent<Engine::CanvasGroup>();
        group->alpha = 0;
        Object& panel = Add("Panel", root);
        panelButton = &panel.AddComponent<Engine::Button>();
        panelButton->interactable = false;
        Add("Feedback", panel);
        Object& row = Add("CoinRow", panel);
        coinsText = &Add("Coins", row).AddComponent<Engine::Text>();
        Add("Cross", row);
        multText = &Add("Multiplier", row).AddComponent<Engine::Text>();
        Object& reward = Add("RewardRow", panel);
        rewardText = &Add("Reward", reward).AddComponent<Engine::Text>();
        Object& meter = Add("Meter", panel);
        fill = &Add("Fill", Add("Frame", meter)).AddComponent<Engine::Image>();
        percentText = &Add("Percent", meter).AddComponent<Engine::Text>();
        claim = &Add("Claim", meter).AddComponent<Engine::Button>();
        claim->interactable = false;
        nameText = &Add("Name", meter).AddComponent<Engine::Text>();
        // The summary is handed no pointers to the parts made above, so their names and nesting
        // must stay as they are.
        summary = &root.AddComponent<Summary>();
        summary->rewardSprites = {"skate1", "skate2", "skate3"};
        summary->rewardNames = {"RED", "GREEN", "BLUE"};
        summary->isTutorial = tutorial;
        world.Frame(1.0f / 60);
        ends.world = &world;
        EventManager::Instance().ONLevelEnd.Subscribe(&ends, &Ends::OnEnd);
        EventManager::Instance().OnAddCoin.Subscribe(&ends, &Ends::OnCoins);
    }
    Object& Add(const char* name, Object& parent) {
        Object& o = world.CreateObject(name, &parent.transform());
        // Parts start scaled to nothing, so a later scale of 1 proves that the summary brought the
        // part into view.
        o.transform().SetLocalScale(Vec3::Zero());
        return o;
    }
    // Win with `coins` at a wall of `mult`, then run `seconds`; returns the time the summary opened.
    double Win(int coins, int mult, double seconds) {
        // Coins and multiplier go first, because the show event carries neither and the payment
        // needs both.
        EventManager::Instance().ONOnSendCoinInfo(coins);
        EventManager::Instance().ONOnSendMultiplierInfo(mult);
        EventManager::Instance().ONOnShowSummary();
        double opened = world.time().time;
        // Whole frames at 60 a second: 6 seconds are 360 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            world.Frame(1.0f / 60);
        return opened;
    }
    World world;
    Engine::CanvasGroup* group;
    Engine::Text *coinsText, *multText, *rewardText, *percentText;
    Engine::Image* fill;
    Engine::Button* claim;
    Engine::Button* panelButton;
    Engine::Text* nameText;
    Summary* summary;
    Ends ends;
};

// 12 coins at a wall of 25 pay 300, once. The stored percent stays at 40, as a tutorial win does
// not move the meter.
TEST_F(SummaryTest, TutorialPaysAndClosesWithoutTheMeter) {
    Build(true, 40);
    double opened = Win(12, 25, 4);
    EXPECT_EQ(coinsText->text, "12");
    EXPECT_EQ(multText->text, "25");
    EXPECT_EQ(rewardText->text, "300");
    EXPECT_EQ(ends.coins, (std::vector<int>{300}));
    ASSERT_EQ(ends.at.size(), 1u);
    // The tolerance is a little over one frame of 1/60 s, since an end can only fall on a frame.
    EXPECT_NEAR(ends.at[0] - opened, 3.15, 0.02);
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Percent"), 40);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FALSE(group->interactable);
}

// A win adds 20 points, so 40 becomes 60 and the bar fills to 0.6. The meter adds 1.6 s to the
// 3.15 s of a plain summary, so the end comes at 4.75 s. A win with no coins still raises a
// payment of 0.
TEST_F(SummaryTest, MeterAdvancesAndEndsTheLevelAfterItsCount) {
    Build(false, 40);
    double opened = Win(0, 2, 6);
    EXPECT_EQ(ends.coins, (std::vector<int>{0}));
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Percent"), 60);
    EXPECT_EQ(percentText->text, "%60");
    EXPECT_NEAR(fill->fillAmount, 0.6f, 1e-4);
    EXPECT_EQ(fill->sprite, "skate1");
    ASSERT_EQ(ends.at.size(), 1u);
    EXPECT_NEAR(ends.at[0] - opened, 3.15 + 1.6, 0.03);
}

TEST_F(SummaryTest, FullMeterWaitsForTheClaimWhichUnlocksTheNextSkateOnce) {
    Build(false, 80, 2);
    Win(5, 10, 10);
    EXPECT_EQ(percentText->text, "%100");
    EXPECT_EQ(nameText->text, "BLUE"); // the reward being earned is named before the claim
    EXPECT_NEAR(nameText->transform().localScale().x, 1, 0.01);
    EXPECT_TRUE(ends.at.empty()); // no time limit while the claim is offered
    EXPECT_TRUE(claim->interactable);
    claim->Click();
    // The second click must change nothing: the index goes from 2 to 3, not to 4.
    claim->Click();
    for (int i = 0; i < 30; ++i)
        world.Frame(1.0f / 60);
    PreferenceStore& prefs = PreferenceStore::Shared();
    EXPECT_EQ(prefs.GetInt("Skate"), 3);
    EXPECT_EQ(prefs.GetInt("RewardIndex"), 3);
    EXPECT_EQ(prefs.GetInt("Percent"), 0);
    // The claim moves the index past the last name, yet the label has to keep the reward just
    // earned.
    EXPECT_EQ(nameText->text, "BLUE");
}

// The claimed skate stays on show until a tap on the panel, or until the show's time is up.
struct ClaimCase {
    double tapAfter; // seconds after the claim; negative for no tap
    double endsAfter;
};
// Takes Build and Win from the fixture and adds only the parameter.
class SummaryClaimTest : public SummaryTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(SummaryClaimTest, AClaimedRewardStaysUntilATapOrItsTimeIsUp) {
    const ClaimCase& c = GetParam();
    Build(false, 80, 0);
    Win(5, 10, 6);
    EXPECT_FALSE(panelButton->interactable);
    claim->Click();
    double claimed = world.time().time;
    // These 4 seconds must outlast kClaimShowSeconds, or the case without a tap would see no end.
    for (int i = 0; i < 4 * 60; ++i) {
        // Half a frame either way picks the single frame nearest the wanted time: a tap at 0.5 s
        // falls on frame 30.
        if (c.tapAfter >= 0 && std::abs(world.time().time - claimed - c.tapAfter) < 0.5 / 60) {
            panelButton->Click();
            // A double tap must still end the level only once, which the count of one below
            // checks.
            panelButton->Click();
        }
        world.Frame(1.0f / 60);
    }
    ASSERT_EQ(ends.at.size(), 1u);
    EXPECT_NEAR(ends.at[0] - claimed, c.endsAfter, 0.03);
}

INSTANTIATE_TEST_SUITE_P(TapOrTime, SummaryClaimTest,
                         ::testing::Values(ClaimCase{-1, Summary::kClaimShowSeconds}, ClaimCase{0.5, 0.5},
                                           ClaimCase{1.2, 1.2}));

// A meter stored at 100 stays at 100 instead of gaining another 20, and the claim is open again
// without a time limit.
TEST_F(SummaryTest, AMeterLeftFullOffersTheClaimAgain) {
    Build(false, 100, 1);
    Win(3, 2, 6);
    EXPECT_EQ(percentText->text, "%100");
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Percent"), 100);
    EXPECT_TRUE(claim->interactable);
    EXPECT_TRUE(ends.at.empty());
}

// With index 3 no reward is left, so the level ends after 3.15 s, just as in the tutorial.
TEST_F(SummaryTest, NoMeterOnceEveryRewardIsClaimed) {
    Build(false, 0, 3);
    double opened = Win(1, 5, 4);
    ASSERT_EQ(ends.at.size(), 1u);
    EXPECT_NEAR(ends.at[0] - opened, 3.15, 0.02);
    EXPECT_FALSE(summary->hasReward);
}

} // namespace
