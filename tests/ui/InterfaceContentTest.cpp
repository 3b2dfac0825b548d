#include "UiTestSupport.h"

#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/FailScreenController.h"
#include "ui/SuccessScreenController.h"
#include "ui/Summary.h"
#include "ui/TutorialController.h"

#include <gtest/gtest.h>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;
using Managers::EventManager;

namespace {

// The game's own scenes, as the build list names them, with their interface content.
class InterfaceContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::CloseShared();
        Engine::Leaderboard::Instance().ResetForTests();
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::UseBuildList(world, error)) << error;
    }
    void Open(int level) {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(level, error)) << error;
        ASSERT_EQ(world.failure(), "");
        world.Frame(1.0f / 60);
        ASSERT_EQ(world.failure(), "");
    }
    Object& At(const char* path) {
        Object* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string TextAt(const char* path) { return At(path).GetComponent<Engine::Text>()->text; }

    World world;
};

TEST_F(InterfaceContentTest, EveryLevelShowsItsNumberAndTheStoredBalance) {
    PreferenceStore::Shared().SetInt("Coin", 17);
    for (int level = 1; level < world.sceneCount(); ++level) {
        Open(level);
        EXPECT_EQ(TextAt("Canvas/Hud/Level/Text"), "Level " + std::to_string(level));
        EXPECT_EQ(TextAt("Canvas/Hud/Coins/CoinPanel/Text"), "x17");
        EXPECT_NE(world.FindObjectOfType<Summary>(), nullptr);
        EXPECT_EQ(world.FindObjectOfType<TutorialController>() != nullptr, level == 1)
            << "the tutorial is level 1's";
    }
}

TEST_F(InterfaceContentTest, ALossOpensTheFailScreenWhoseButtonReloadsTheLevel) {
    Open(2);
    EventManager::Instance().OnONLevelEnd(false);
    UiTest::Run(world, 4);
    auto* screen = world.FindObjectOfType<UI::FailScreenController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->_canvasGroup->alpha, 0.99f);
    EXPECT_TRUE(screen->_cryingEmoji->object().activeInHierarchy());
    EXPECT_TRUE(Engine::Leaderboard::Instance().isShowing());
    auto* button = screen->_tryAgainButton->object().GetComponent<Engine::Button>();
    ASSERT_TRUE(button->IsInteractable());
    button->Click();
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_NE(world.FindObjectOfType<UI::FailScreenController>(), screen);
}

TEST_F(InterfaceContentTest, AWinRunsTheSummaryThenTheSuccessScreenToTheNextLevel) {
    Open(2);
    auto& bus = EventManager::Instance();
    bus.ONOnSendCoinInfo(4);
    bus.ONOnSendMultiplierInfo(5);
    bus.ONOnShowSummary();
    UiTest::Run(world, 3.1);
    EXPECT_EQ(TextAt("Canvas/Summary/Panel/RewardRow/Reward"), "20");
    UiTest::Run(world, 1.8); // the meter advances and the summary closes
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Percent"), 20);
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Coin"), 20);
    UiTest::Run(world, 5);
    auto* screen = world.FindObjectOfType<UI::SuccessScreenController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->_canvasGroup->alpha, 0.99f);
    auto* button = screen->_continueButton->object().GetComponent<Engine::Button>();
    ASSERT_TRUE(button->IsInteractable());
    button->Click();
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.activeSceneIndex(), 3);
}

TEST_F(InterfaceContentTest, TheLoadingSceneShowsTheStudioSplash) {
    Open(0);
    UiTest::Run(world, 1.9);
    Object& title = At("Splash/Studio/Title");
    EXPECT_NEAR(title.transform().localScale().x, 1, 0.01);
    EXPECT_EQ(world.activeSceneIndex(), 0);
}

} // namespace
