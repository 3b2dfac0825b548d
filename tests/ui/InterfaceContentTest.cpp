/*
 * Loads the game's real scenes from the build list and checks that their interface content and the
 * code fit together: level number, balance, tutorial, end screens, start prompt, mute button and
 * splash. The fixture registers the components before a scene is loaded, so that the types named
 * in the content are known. The tests open a scene, raise events or click buttons found in it, let
 * time run and then look at texts, services and the active scene. The mixer, the preference store
 * and the leaderboard outlast a level change, while pointers into a level do not.
 */
#include "UiTestSupport.h"

#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/FailScreenController.h"
#include "ui/MuteButton.h"
#include "ui/SuccessScreenController.h"
#include "ui/Summary.h"
#include "ui/TutorialController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;
using Managers::EventManager;

namespace {

// The game's own scenes, as the build list names them, with their interface content.
class InterfaceContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty balance and a reset leaderboard, whatever an earlier test left in
        // these shared objects.
        PreferenceStore::CloseShared();
        Engine::Leaderboard::Instance().ResetForTests();
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::UseBuildList(world, error)) << error;
    }
    // Loads a level and runs its first frame, looking for a failure after both steps, as a
    // component may fail on loading or on its first update. An ASSERT here leaves just this
    // helper; the calling test goes on.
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
    // Stored before a level opens, and no coins are earned in this test, so the same x17 is
    // expected throughout.
    PreferenceStore::Shared().SetInt("Coin", 17);
    // Starts at 1 because scene 0 is the loading scene with the studio splash.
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
    // Four seconds cover the fade, the leaderboard and the pop-in of the button, which has to be
    // interactable before it is clicked.
    UiTest::Run(world, 4);
    auto* screen = world.FindObjectOfType<UI::FailScreenController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->_canvasGroup->alpha, 0.99f);
    EXPECT_TRUE(screen->_cryingEmoji->object().activeInHierarchy());
    EXPECT_TRUE(Engine::Leaderboard::Instance().isShowing());
    auto* button = screen->_tryAgainButton->object().GetComponent<Engine::Button>();
    ASSERT_TRUE(button->IsInteractable());
    button->Click();
    // The load happens in a later frame and not inside the click. From here on the screen and
    // button pointers belong to the old level and must not be used.
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    // The level's new screen may reuse the old one's memory: it shows the reload by being hidden.
    auto* reloaded = world.FindObjectOfType<UI::FailScreenController>();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_LT(reloaded->_canvasGroup->alpha, 0.01f);
    EXPECT_FALSE(Engine::Leaderboard::Instance().isShowing());
}

TEST_F(InterfaceContentTest, AWinRunsTheSummaryThenTheSuccessScreenToTheNextLevel) {
    Open(2);
    auto& bus = EventManager::Instance();
    // Both numbers are sent before the summary is shown, as it multiplies them: 4 * 5 = 20. No
    // pickup is raised, so the stored balance is the reward alone.
    bus.ONOnSendCoinInfo(4);
    bus.ONOnSendMultiplierInfo(5);
    bus.ONOnShowSummary();
    UiTest::Run(world, 3.1);
    EXPECT_EQ(TextAt("Canvas/Summary/Panel/RewardRow/Reward"), "20");
    UiTest::Run(world, 1.8); // the meter advances and the summary closes
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Percent"), 20);
    EXPECT_EQ(PreferenceStore::Shared().GetInt("Coin"), 20);
    // Five seconds cover the success screen's delay of 1 s, its fade and the pop-in of its button.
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

// Relative luminance as WCAG defines it: sRGB channels from 0 to 1 are made linear and weighted by
// how bright they look, so white gives 1 and black 0. Alpha is ignored, which is why a see-through
// colour has to be blended first.
double Luminance(Rgba c) {
    auto linear = [](float v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The prompt's backing, laid over the palest sky there is (white), against the prompt's letters.
TEST_F(InterfaceContentTest, EveryLevelsStartPromptReadsOnAWhiteSky) {
    for (int level = 1; level < world.sceneCount(); ++level) {
        SCOPED_TRACE(level);
        Open(level);
        Object& prompt = At("Canvas/PlayArea/TapToStart");
        auto* backing = prompt.GetComponent<Engine::Image>();
        auto* text = prompt.GetComponentInChildren<Engine::Text>();
        ASSERT_NE(backing, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "TAP TO START");
        Rgba b = backing->color;
        // White has 1 in its three colour channels, so blending adds 1 - alpha to the weighted
        // colour: black at alpha 0.5 becomes a grey of 0.5.
        Rgba over{b.r * b.a + (1 - b.a), b.g * b.a + (1 - b.a), b.b * b.a + (1 - b.a), 1};
        // The ratio needs the lighter colour on top, whichever of the two it is. 4.5 is the WCAG
        // AA minimum for normal text. White letters on a grey of 0.5, whose luminance is about
        // 0.214, would reach 1.05 / 0.264, about 3.98, and fail.
        double lighter = std::max(Luminance(over), Luminance(text->color));
        double darker = std::min(Luminance(over), Luminance(text->color));
        EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5);
    }
}

// The mix outlives the level; the next level's button shows it muted, and one tap unmutes.
TEST_F(InterfaceContentTest, AMuteLastsAcrossALevelChangeAndTheIconSaysSo) {
    Open(2);
    auto* mute = world.FindObjectOfType<UI::MuteButton>();
    ASSERT_NE(mute, nullptr);
    // Copied by value, because the button goes away with its level while the colour is still
    // needed for the next two.
    const Rgba soundOn = mute->_offColor;
    mute->object().GetComponent<Engine::Button>()->Click();
    Managers::GameManager::Instance().OpenNextLevel();
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    ASSERT_EQ(world.activeSceneIndex(), 3);
    Engine::AudioMixer& mixer = world.System<Engine::AudioSystem>().mixer();
    auto* next = world.FindObjectOfType<UI::MuteButton>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, mute);
    // The new button has not been clicked yet, so its state and colour must come from the mix that
    // it finds.
    EXPECT_EQ(mixer.target(), "Muted");
    EXPECT_TRUE(next->_isMuted);
    EXPECT_EQ(next->object().GetComponent<Engine::Image>()->color, next->_onColor);

    next->object().GetComponent<Engine::Button>()->Click();
    // A button that had started as unmuted in spite of the silent mix would mute again on this
    // click, and the target would stay Muted.
    EXPECT_EQ(mixer.target(), "Normal");
    EXPECT_FALSE(next->_isMuted);
    // Compared with the colour from level 2 and not with this button's own field, so a button that
    // had saved the muted colour as its normal one would be caught.
    EXPECT_EQ(next->object().GetComponent<Engine::Image>()->color, soundOn);

    // And back unmuted: the level after that starts with sound on.
    Managers::GameManager::Instance().OpenNextLevel();
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    auto* third = world.FindObjectOfType<UI::MuteButton>();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->_isMuted);
    EXPECT_EQ(third->object().GetComponent<Engine::Image>()->color, soundOn);
}

TEST_F(InterfaceContentTest, TheLoadingSceneShowsTheStudioSplash) {
    Open(0);
    // 1.9 s is long enough for the title to reach full size and still short of the move to another
    // scene.
    UiTest::Run(world, 1.9);
    Object& title = At("Splash/Studio/Title");
    EXPECT_NEAR(title.transform().localScale().x, 1, 0.01);
    EXPECT_EQ(world.activeSceneIndex(), 0);
}

} // namespace
