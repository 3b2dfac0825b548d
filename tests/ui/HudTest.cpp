/*
 * Covers the display shown during play: coin counter, level number and progress bar. The tests
 * build the small object tree that a component works on, run a frame so that it gets going, and
 * then raise events on the shared event manager or call the component. The coin tests also follow
 * the balance into the preference store, where pickups and reward arrive together once the reward
 * event comes.
 */
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/CoinHandler.h"
#include "ui/LevelText.h"
#include "ui/ProgressBarController.h"

#include <gtest/gtest.h>

#include <climits>

using Engine::Object;
using Engine::World;
using Managers::EventManager;

namespace {

Object& Child(World& world, const char* name, Object& parent) {
    return world.CreateObject(name, &parent.transform());
}

TEST(CoinHandler, PickupsShowAtOnceButOnlyTheRewardIsStored) {
    Engine::PreferenceStore::CloseShared(); // an empty in-memory store
    World world;
    Object& root = world.CreateObject("Coins");
    Object& panel = Child(world, "Panel", root);
    auto& label = Child(world, "Label", panel).AddComponent<Engine::Text>();
    auto& coins = root.AddComponent<CoinHandler>();
    world.Frame(1.0f / 60);
    EXPECT_EQ(label.text, "x0");
    for (int i = 0; i < 3; ++i)
        EventManager::Instance().ONOnCoinPickUp();
    EXPECT_EQ(label.text, "x3");
    EXPECT_FALSE(Engine::PreferenceStore::Shared().HasKey("Coin"));
    // -1 cannot be a coin count, so a message that did not arrive is told apart from one that
    // carries 0.
    int sent = -1;
    struct Catch {
        int* out;
        void On(int n) { *out = n; }
    } catcher{&sent};
    EventManager::Instance().OnSendCoinInfo.Subscribe(&catcher, &Catch::On);
    EventManager::Instance().ONOnWinCondition();
    EXPECT_EQ(sent, 3);
    // The reward of 6 and the 3 pickups are stored in one go, 9 in all. currentCoin follows, while
    // the label keeps 3.
    EventManager::Instance().ONOnAddCoin(6);
    EXPECT_EQ(label.text, "x3"); // the label waits for the next level
    EXPECT_EQ(Engine::PreferenceStore::Shared().GetInt("Coin"), 9);
    EXPECT_EQ(coins.currentCoin, 9);
}

// One row of the balance test: what is stored at the start, what is earned, what is added from
// outside, and then the expected label and stored value. Those two part ways once the reward
// arrives, as the label does not show it.
struct BalanceCase {
    const char* name;
    int stored;
    int pickups;
    int reward;
    int addedMeanwhile; // by another game on the same data while this level runs
    int shown;          // the label after the pickups
    int storedAfter;
};

class CoinBalance : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(CoinBalance, IsAddedToTheStoreAndStopsAtTheEndsOfInt) {
    const BalanceCase& c = GetParam();
    Engine::PreferenceStore::CloseShared();
    // Fetched after CloseShared, so the reference is to the fresh store. The balance is written
    // before the component exists and can thus be read at its start.
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    prefs.SetInt("Coin", c.stored);
    World world;
    Object& root = world.CreateObject("Coins");
    auto& label = Child(world, "Label", Child(world, "Panel", root)).AddComponent<Engine::Text>();
    root.AddComponent<CoinHandler>();
    world.Frame(1.0f / 60);
    for (int i = 0; i < c.pickups; ++i)
        EventManager::Instance().ONOnCoinPickUp();
    EXPECT_EQ(label.text, "x" + std::to_string(c.shown));
    // Comes after the pickups were shown and before the reward is stored, so a handler that wrote
    // back its own total would wipe out this addition.
    if (c.addedMeanwhile) prefs.AddInt("Coin", c.addedMeanwhile);
    EventManager::Instance().ONOnAddCoin(c.reward);
    EXPECT_EQ(prefs.GetInt("Coin"), c.storedAfter);
    // Leaves no near-full balance in the shared store for the tests that follow.
    Engine::PreferenceStore::CloseShared();
}

// A sum past INT_MAX has to stop there and not wrap: INT_MAX - 1 with three pickups shows and
// stores INT_MAX. In AnotherGameAddsMeanwhile the label shows 10 + 3 = 13 while the store reaches
// 10 + 5 + 3 + 6 = 24; writing back the handler's own total would give 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoinBalance,
    ::testing::Values(BalanceCase{"LargestPlusAWin", INT_MAX, 0, 97, 0, INT_MAX, INT_MAX},
                      BalanceCase{"PickupsPastTheLargest", INT_MAX - 1, 3, 0, 0, INT_MAX, INT_MAX},
                      BalanceCase{"LargestReward", 5, 2, INT_MAX, 0, 7, INT_MAX},
                      BalanceCase{"AnotherGameAddsMeanwhile", 10, 3, 6, 5, 13, 24},
                      BalanceCase{"AnotherGameFillsItUp", 10, 3, 6, INT_MAX, 13, INT_MAX}),
    [](const ::testing::TestParamInfo<BalanceCase>& info) { return std::string(info.param.name); });

TEST(LevelText, ShowsTheBuildIndex) {
    World world;
    // Eight scenes make 7 the last valid index. The source ignores the index it is given, so the
    // number in the label has to be found by the component itself.
    world.SetSceneSource(8, [](World& w, int, std::string&) {
        Object& o = w.CreateObject("Level");
        w.CreateObject("Label", &o.transform()).AddComponent<Engine::Text>();
        o.AddComponent<LevelText>();
        return true;
    });
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(7, error));
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.Find("Level/Label")->GetComponent<Engine::Text>()->text, "Level 7");
}

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree is built first and the controller added last, so the slider, handle and image
        // are there for it to find. The handle that the tests watch is the second child of the
        // slide area, next to the slider's own. crossSprite is filled in before the first frame.
        Object& bar = world.CreateObject("Bar");
        bar.AddComponent<Engine::RectTransform>();
        group = &bar.AddComponent<Engine::CanvasGroup>();
        Object& sliderObject = Child(world, "Slider", bar);
        slider = &sliderObject.AddComponent<Engine::Slider>();
        Child(world, "Background", sliderObject);
        Child(world, "Fill Area", sliderObject);
        Object& area = Child(world, "Handle Slide Area", sliderObject);
        Child(world, "Handle", area);
        Object& second = Child(world, "Opponent", area);
        handle = &second.AddComponent<Engine::RectTransform>();
        image = &Child(world, "Face", second).AddComponent<Engine::Image>();
        bar_ = &bar.AddComponent<ProgressBarController>();
        bar_->crossSprite = "cross";
        world.Frame(1.0f / 60);
    }
    World world;
    Engine::CanvasGroup* group;
    Engine::Slider* slider;
    Engine::RectTransform* handle;
    Engine::Image* image;
    ProgressBarController* bar_;
};

TEST_F(ProgressBarTest, OwnIndexMovesTheSliderAndEveryOtherTheHandleUnclamped) {
    EventManager& bus = EventManager::Instance();
    // Index 0 drives the slider and leaves the handle alone; 1 and 7 do the opposite, so the other
    // indices share one handle.
    bus.ONOnSetProgress(0, 0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.5f); // untouched from its content value
    bus.ONOnSetProgress(1, 0.25f);
    EXPECT_EQ(handle->anchorMin, (Vec2{0.25f, 0}));
    EXPECT_EQ(handle->anchorMax, (Vec2{0.25f, 1}));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    bus.ONOnSetProgress(7, 1.2f);
    EXPECT_FLOAT_EQ(handle->anchorMax.x, 1.2f);
    // The same 1.2 that the handle took as it was stops at 1 on the slider.
    bus.ONOnSetProgress(0, 1.2f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    bus.ONOnOpponentDeath();
    EXPECT_EQ(image->sprite, "cross");
    // The handle still follows progress after the cross has replaced its sprite, and it may go
    // below 0 too.
    bus.ONOnSetProgress(1, -0.1f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, -0.1f);
}

TEST_F(ProgressBarTest, FadeOutStopsShortOfZeroWithinItsTime) {
    bar_->ShowProgressBar(false);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f); // the first step runs at once, at elapsed 0
    // Forty frames are about 0.67 s, long enough for the fade to end. Its last step comes before
    // the full time and alpha is not set to 0 afterwards, so a small remainder stays.
    for (int i = 0; i < 40; ++i)
        world.Frame(1.0f / 60);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 0.01f);
}

} // namespace
