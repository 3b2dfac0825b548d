/*
 * Runs the boot, the changes of level, the first touch and the sounds in small worlds stepped by
 * fixed frames of 1/60 s. UseBuild supplies scenes made in code, and LoadSceneNow puts one in
 * place at once, while a level change asked of GameManager takes effect in a later frame.
 * Component starts also wait for a frame, so tests step the world before they rely on
 * subscriptions. The managers are found through Instance(), which needs a living World. State that
 * outlasts a world, such as preferences and analytics, is kept in a directory that DataDir makes
 * and removes.
 */
#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/InputHandler.h"
#include "core/LoadingManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/SocialPlatform.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

using Engine::PreferenceStore;
using Engine::World;
using Managers::EventManager;

namespace {

// A data directory of its own per test; the store and the analytics queue are opened in it.
class DataDir {
public:
    DataDir() {
        // Process id and test name together keep parallel runs and different tests apart.
        path_ = std::filesystem::temp_directory_path() /
                ("rimeway-flow-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, since a stored key
        // would turn a first launch into a later one.
        std::filesystem::remove_all(path_);
        Open();
    }
    ~DataDir() {
        // Both are closed before their files are deleted.
        PreferenceStore::CloseShared();
        Engine::AnalyticsService::Shared().Close();
        std::filesystem::remove_all(path_);
    }
    // A new launch of the game sees what the last one stored.
    void Open() {
        PreferenceStore::Open(path_.string());
        Engine::AnalyticsService::Shared().Open(path_.string());
    }
    [[nodiscard]] std::vector<Engine::AnalyticsService::Event> Events() const {
        std::vector<Engine::AnalyticsService::Event> events;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(Engine::AnalyticsService::ReadAll((path_ / "analytics.db").string(), events, error))
            << error;
        return events;
    }

private:
    std::filesystem::path path_;
};

// Marks a level scene so tests can see which one is loaded and count its subscriptions.
struct LevelMarker : Engine::Component {
    void Start() override { EventManager::Instance().ONLevelStart.Subscribe(this, &LevelMarker::OnStart); }
    void OnStart() {}
};

// A build of `count` scenes: 0 boots through LoadingManager, the others carry a marker.
void UseBuild(World& world, int count) {
    // The source is called for each load with the scene's index and builds that scene from
    // nothing, managers included. Returning true reports success; the error text stays unused.
    world.SetSceneSource(count, [](World& w, int index, std::string&) {
        w.CreateObject("EventManager").AddComponent<EventManager>();
        w.CreateObject("GameManager").AddComponent<Managers::GameManager>();
        if (index == 0)
            w.CreateObject("Loading").AddComponent<Managers::LoadingManager>();
        else
            w.CreateObject("level" + std::to_string(index)).AddComponent<LevelMarker>();
        return true;
    });
}

void RunSeconds(World& world, double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 1.95 s gives 117 frames and 0.1 s gives 6.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
        world.Frame(1.0f / 60);
}

int CountEvents(const std::vector<Engine::AnalyticsService::Event>& events, const std::string& name) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == name; }));
}

TEST(Boot, FirstLaunchOpensLevelOneAfterTwoSecondsAndSendsFirstOpenOnce) {
    DataDir data;
    // This state is static and outlives worlds, so it is cleared for the check below to prove that
    // this launch initialised it.
    Engine::SocialPlatform::ResetForTests();
    {
        World world;
        UseBuild(world, 4);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(0, error));
        // Stops at 1.95 s, just short of the two seconds; the next call goes on to 2.05 s, just
        // past them.
        RunSeconds(world, 1.95);
        EXPECT_EQ(world.activeSceneIndex(), 0);
        RunSeconds(world, 0.1);
        EXPECT_EQ(world.activeSceneIndex(), 1);
        EXPECT_EQ(world.time().targetFrameRate, 60);
        EXPECT_TRUE(PreferenceStore::Shared().HasKey("FirstPlayStart"));
        EXPECT_TRUE(Engine::SocialPlatform::IsInitialized());
    }
    EXPECT_EQ(CountEvents(data.Events(), "GameFirstOpen"), 1);
    {
        World world; // the second launch
        UseBuild(world, 4);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(0, error));
        RunSeconds(world, 2.1);
        EXPECT_EQ(world.activeSceneIndex(), 1);
    }
    // Still one after two launches: both worlds used the same data directory, so the second found
    // what the first had stored.
    EXPECT_EQ(CountEvents(data.Events(), "GameFirstOpen"), 1);
}

TEST(Boot, StoredLevelOpensAndOneTheBuildLacksFallsBackToLevelOne) {
    DataDir data;
    // The build has scenes 0 to 3. Level 3 is the last valid one, 9 lies past the end, and 0 is
    // the loading scene itself, which must not be opened as a level.
    for (auto [stored, expected] : {std::pair{3, 3}, std::pair{9, 1}, std::pair{0, 1}}) {
        PreferenceStore::Shared().SetInt("LastLevel", stored);
        World world;
        UseBuild(world, 4);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(0, error));
        RunSeconds(world, 2.1);
        EXPECT_EQ(world.activeSceneIndex(), expected) << "stored " << stored;
    }
}

// One case: the build's size, the scene to leave, and the scene expected after OpenNextLevel.
struct FlowCase {
    int scenes;
    int from;
    bool started; // GameManager's start has run
    int expected;
};

class OpenNextLevelTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(OpenNextLevelTest, FollowsTheWrapRules) {
    FlowCase c = GetParam();
    World world;
    UseBuild(world, c.scenes);
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(c.from, error));
    // LoadSceneNow does not run the starts; this frame does. Without it GameManager has no scene
    // count yet, which is the situation one of the cases needs.
    if (c.started) world.Frame(1.0f / 60);
    Managers::GameManager::Instance().OpenNextLevel();
    world.Frame(1.0f / 60);
    // At most two frames have passed, far fewer than the two seconds after which the loading scene
    // opens a level by itself, so the case from scene 0 sees OpenNextLevel alone.
    EXPECT_EQ(world.activeSceneIndex(), c.expected);
}

// With five scenes the last index is 4, so 4 + 1 = 5 is out of range and wraps to 1, skipping the
// loading scene at 0. With two scenes 1 + 1 = 2 wraps to the same level.
INSTANTIATE_TEST_SUITE_P(Cases, OpenNextLevelTest,
                         ::testing::Values(FlowCase{5, 4, true, 1}, // after the last level comes level 1
                                           FlowCase{5, 2, true, 3},
                                           FlowCase{2, 1, true, 1},   // one level only: it reloads
                                           FlowCase{5, 2, false, 3},  // scene count 0: current + 1
                                           FlowCase{5, 0, true, 1})); // never the loading scene again

TEST(GameManager, ReloadEmptiesTheBusBeforeTheSceneSubscribesAgain) {
    World world;
    UseBuild(world, 3);
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(2, error));
    world.Frame(1.0f / 60);
    EventManager& bus = EventManager::Instance();
    EXPECT_EQ(bus.ONLevelStart.subscriberCount(), 1u);
    Managers::GameManager::Instance().ReloadLevel();
    // The bus is empty at once, while the old scene is still loaded. If the old entry stayed, the
    // count after the reload would be 2.
    EXPECT_EQ(bus.ONLevelStart.subscriberCount(), 0u);
    world.Frame(1.0f / 60); // the reload happens at the end of this frame
    EXPECT_EQ(world.activeSceneIndex(), 2);
    world.Frame(1.0f / 60); // the new scene's components start and subscribe once
    EXPECT_EQ(bus.ONLevelStart.subscriberCount(), 1u);
}

struct StartCounter {
    int starts = 0;
    int pointerUps = 0;
    Vec2 lastUp;
    void OnStart() { ++starts; }
    void OnUp(Vec2 at) {
        ++pointerUps;
        lastUp = at;
    }
};

class InputHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Object& audio = world.CreateObject("AudioManager");
        music = &world.CreateObject("Music", &audio.transform()).AddComponent<Engine::AudioSource>();
        auto& manager = audio.AddComponent<Managers::AudioManager>();
        // The source and clip are assigned before the first frame, so they are in place when the
        // starts run.
        manager.musicSource = Engine::WeakRef(music);
        manager.musicClip = Engine::ClipLibrary::Get("music");

        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::RectTransform>();
        raycaster = &canvas->AddComponent<Engine::GraphicRaycaster>();
        Engine::Object& area = world.CreateObject("PlayArea", &canvas->transform());
        auto& rect = area.AddComponent<Engine::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the area over the whole canvas,
        // so the taps at different points all land on it.
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        area.AddComponent<Engine::Image>();
        prompt = &world.CreateObject("TapToStart", &area.transform());
        handler = &area.AddComponent<InputHandler>();
        // Runs the starts of everything built above, so that the handler is ready before a test
        // queues a touch.
        world.Frame(1.0f / 60);
        EventManager::Instance().ONLevelStart.Subscribe(&counter, &StartCounter::OnStart);
        EventManager::Instance().OnPointerUp.Subscribe(&counter, &StartCounter::OnUp);
    }
    // Press and release go into separate frames, each stamped with the clock as it stands before
    // the frame that applies it.
    void Tap(Vec2 at) {
        auto& input = world.System<Engine::Input>();
        input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::Down, at});
        world.Frame(1.0f / 60);
        input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::Up, at});
        world.Frame(1.0f / 60);
    }
    World world;
    Engine::AudioSource* music = nullptr;
    Engine::Object* canvas = nullptr;
    Engine::GraphicRaycaster* raycaster = nullptr;
    Engine::Object* prompt = nullptr;
    InputHandler* handler = nullptr;
    StartCounter counter;
};

TEST_F(InputHandlerTest, PromptPulsesUntilTheFirstTouchWhichStartsTheLevelOnce) {
    // Twelve frames are 0.2 s, enough for the pulse to have visibly grown.
    for (int i = 0; i < 12; ++i)
        world.Frame(1.0f / 60);
    EXPECT_GT(prompt->transform().localScale().x, 1.05f); // growing towards 1.2
    Tap({100, 700});
    EXPECT_EQ(counter.starts, 1);
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    // The level is already running, so these taps must not raise the start event again.
    Tap({300, 200});
    Tap({300, 200});
    EXPECT_EQ(counter.starts, 1);
}

TEST_F(InputHandlerTest, WinSwitchesTheRaycasterOffAndReleasesThePointerOnce) {
    Tap({100, 700});
    // A press with no release, so the pointer is still down when the win arrives.
    world.System<Engine::Input>().Queue(
        {world.time().unscaledTime, Engine::PointerEvent::Kind::Down, {120, 333}});
    world.Frame(1.0f / 60);
    EventManager::Instance().ONOnWinCondition();
    EXPECT_FALSE(raycaster->enabled());
    // Checked without another frame, as the raise itself does the work. The count of 1 also shows
    // that the release of the opening tap raised no OnPointerUp; the one counted is the release
    // forced by the win, at the point of the open press.
    EXPECT_EQ(counter.pointerUps, 1);
    EXPECT_EQ(counter.lastUp, (Vec2{120, 333}));
}

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Object& root = world.CreateObject("AudioManager");
        // Makes each source on a child object of its own, so that pitch, loop and playback can be
        // checked apart.
        auto source = [&](const char* name) {
            return &world.CreateObject(name, &root.transform()).AddComponent<Engine::AudioSource>();
        };
        music = source("Music");
        sfx = source("Sfx");
        extra = source("Extra");
        audio = &root.AddComponent<Managers::AudioManager>();
        audio->musicSource = Engine::WeakRef(music);
        audio->sfxSource = Engine::WeakRef(sfx);
        audio->extraSfxSource = Engine::WeakRef(extra);
        audio->musicClip = Engine::ClipLibrary::Get("music");
        audio->winMusic = Engine::ClipLibrary::Get("win");
        audio->collectSfx = Engine::ClipLibrary::Get("coin");
        audio->iceSkateSoundSfx = Engine::ClipLibrary::Get("stride");
        audio->obstacleHitSfx = Engine::ClipLibrary::Get("hit");
    }
    World world;
    // Filled by SetUp before each test body; the objects belong to the world.
    Engine::AudioSource *music, *sfx, *extra;
    Managers::AudioManager* audio;
};

TEST_F(AudioManagerTest, CollectPitchStaysOnTheEffectsSourceUntilTheNextFunctionSetsIt) {
    // A fixed seed makes the random pitch the same in each run.
    world.random().Seed(5);
    audio->PlayCollect();
    float pitch = sfx->pitch;
    EXPECT_GE(pitch, 0.95f);
    EXPECT_LE(pitch, 1.05f);
    audio->PlayIceSkateSfx(); // the stride plays on its own source
    // Exact comparison is right here: the value must be untouched, not merely close.
    EXPECT_EQ(sfx->pitch, pitch);
    EXPECT_FLOAT_EQ(extra->pitch, 1.03f);
    audio->PlayObstacleHit();
    // The hit shares the source with the collect sound, so it has to set the pitch itself or it
    // would play with the leftover random one.
    EXPECT_EQ(sfx->pitch, 1.0f);
}

TEST(AudioManager, AServiceWithoutSourcesSkipsItsSoundsInsteadOfCrashing) {
    World world;
    auto& audio = Managers::AudioManager::Instance(); // made on demand, with no scene settings
    audio.PlayMusic(true);
    audio.PlayCollect();
    audio.PlayIceSkateSfx();
    audio.PlayWinMusic();
    // No one-shot was started by any of the four calls, as there was no source to play it on.
    EXPECT_EQ(world.System<Engine::AudioSystem>().activeOneShots(), 0);
}

TEST_F(AudioManagerTest, MusicRestartsAndJinglesPlayOnceWithoutLooping) {
    audio->PlayMusic(true);
    // Half a second of play, so the time is clearly past zero before the second call has to bring
    // it back there.
    for (int i = 0; i < 30; ++i)
        world.Frame(1.0f / 60);
    EXPECT_GT(music->time(), 0.4);
    audio->PlayMusic(true);
    EXPECT_EQ(music->time(), 0.0);
    EXPECT_TRUE(music->loop);
    audio->PlayMusic(false);
    EXPECT_FALSE(music->isPlaying());
    audio->PlayWinMusic();
    EXPECT_FALSE(music->loop);
    EXPECT_FALSE(music->isPlaying()); // a one-shot, on top of the stopped source
    // The jingle is counted by the audio system and not by the source, which is why the source can
    // report that it is not playing.
    EXPECT_EQ(world.System<Engine::AudioSystem>().activeOneShots(), 1);
}

} // namespace
