#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/InputHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using Engine::World;
using Managers::EventManager;

namespace {

constexpr float kFrame = 1.0f / 60;
const Vec2 kRetryButton{270, 800}; // top half of the screen
const Vec2 kPlayArea{270, 200};    // bottom half

// The fail screen's retry button, reduced to what matters here: a click reloads the level.
struct RetryButton : Engine::Component {
    void Start() override {
        object().GetComponent<Engine::Button>()->onClick.AddListener(this, &RetryButton::Retry);
    }
    void Retry() { Managers::GameManager::Instance().ReloadLevel(); }
};

// Times of every level start, from the bus's raise listener (the bus lists empty on a reload).
struct StartTimes : EventManager::RaiseListener {
    void Raised(std::string_view name) override {
        if (name == "ONLevelStart") at.push_back(World::Current().time().unscaledTime);
    }
    std::vector<double> at;
};

Engine::Object& MakeRect(World& w, const char* name, Engine::Object& parent, Vec2 min, Vec2 max) {
    Engine::Object& o = w.CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<Engine::RectTransform>();
    rect.anchorMin = min;
    rect.anchorMax = max;
    rect.sizeDelta = {0, 0};
    o.AddComponent<Engine::Image>();
    return o;
}

// Level 1 of a two-scene build: the play area with its tap-to-start below, and, in the first
// build only (a lost race), the retry button above it.
class ScenePressTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventManager::SetRaiseListener(&starts);
        world.SetSceneSource(2, [this](World& w, int, std::string&) {
            ++builds;
            w.CreateObject("EventManager").AddComponent<EventManager>();
            w.CreateObject("GameManager").AddComponent<Managers::GameManager>();
            Engine::Object& audio = w.CreateObject("AudioManager");
            auto& music = w.CreateObject("Music", &audio.transform()).AddComponent<Engine::AudioSource>();
            audio.AddComponent<Managers::AudioManager>().musicSource = Engine::WeakRef(&music);
            Engine::Object& canvas = w.CreateObject("Canvas");
            canvas.AddComponent<Engine::Canvas>();
            canvas.AddComponent<Engine::RectTransform>();
            canvas.AddComponent<Engine::GraphicRaycaster>();
            Engine::Object& area = MakeRect(w, "PlayArea", canvas, {0, 0}, {1, 1});
            w.CreateObject("TapToStart", &area.transform());
            area.AddComponent<InputHandler>();
            if (builds == 1) {
                Engine::Object& retry = MakeRect(w, "TryAgain", canvas, {0, 0.5f}, {1, 1});
                retry.AddComponent<Engine::Button>();
                retry.AddComponent<RetryButton>();
            }
            return true;
        });
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(1, error)) << error;
        Run(0.5);
    }
    void TearDown() override { EventManager::SetRaiseListener(nullptr); }

    void Queue(Engine::PointerEvent::Kind kind, Vec2 at) {
        // Stamped as the window stamps it: the clock as it stands, applied by the coming frame.
        world.System<Engine::Input>().Queue({world.time().unscaledTime, kind, at});
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i)
            world.Frame(kFrame);
    }

    World world;
    StartTimes starts;
    int builds = 0;
};

struct DoubleTap {
    const char* name;
    int framesBetween; // from the frame of the first release to the frame of the second press
    size_t startsBySecondTap;
};

class DoubleTapOnRetry : public ScenePressTest, public ::testing::WithParamInterface<DoubleTap> {};

TEST_P(DoubleTapOnRetry, ReloadsOnceAndTheRaceWaitsForAPressOfTheNewScene) {
    using Kind = Engine::PointerEvent::Kind;
    const DoubleTap& c = GetParam();
    Queue(Kind::Down, kRetryButton);
    world.Frame(kFrame);
    Queue(Kind::Up, kRetryButton);
    for (int i = 0; i < c.framesBetween; ++i)
        world.Frame(kFrame); // the click reloads at the end of the first of these frames
    // The second press lands where the play area of the reloaded scene is.
    Queue(Kind::Down, kPlayArea);
    world.Frame(kFrame);
    Queue(Kind::Up, kPlayArea);
    world.Frame(kFrame);
    Run(1.0);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(starts.at.size(), c.startsBySecondTap);

    double ownTap = world.time().unscaledTime;
    Queue(Kind::Down, kPlayArea);
    world.Frame(kFrame);
    Queue(Kind::Up, kPlayArea);
    world.Frame(kFrame);
    ASSERT_EQ(starts.at.size(), 1u);
    if (c.startsBySecondTap == 0) {
        EXPECT_GT(starts.at[0], ownTap);
    }
    EXPECT_EQ(builds, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleTapOnRetry,
    ::testing::Values(DoubleTap{"SecondPressInTheReleaseFrame", 0, 0},
                      // Made while the scene loaded: it reaches the new scene's first frame.
                      DoubleTap{"SecondPressInTheNewScenesFirstFrame", 1, 0},
                      // The new scene is running by then: this press is its own.
                      DoubleTap{"SecondPressInTheNewScenesSecondFrame", 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenePressTest, APressOnAnElementMadeThisFrameWaitsForItsStart) {
    using Kind = Engine::PointerEvent::Kind;
    // A screen-covering element instanced during the frame gets its start only in the next one.
    Engine::Object* canvas = world.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    Queue(Kind::Down, kPlayArea);
    Engine::Object& overlay = MakeRect(world, "Overlay", *canvas, {0, 0}, {1, 1});
    auto& button = overlay.AddComponent<Engine::Button>();
    int clicks = 0;
    struct Clicks : Engine::Component {
        int* count = nullptr;
        void Hit() { ++*count; }
    };
    auto& counter = overlay.AddComponent<Clicks>();
    counter.count = &clicks;
    button.onClick.AddListener(&counter, &Clicks::Hit);
    world.Frame(kFrame);
    Queue(Kind::Up, kPlayArea);
    world.Frame(kFrame);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(starts.at.empty()); // nor did the press fall through to the play area
    Queue(Kind::Down, kPlayArea);
    world.Frame(kFrame);
    Queue(Kind::Up, kPlayArea);
    world.Frame(kFrame);
    EXPECT_EQ(clicks, 1);
}

} // namespace
