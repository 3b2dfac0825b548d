/*
 * Drives interface widgets in a simulated world with clicks, taps, events and hand-run time, and
 * checks what follows: icon colour, time scale, mixer, labels and animated transforms. The fixture
 * supplies audio, a canvas and a trace of platform calls, and a helper assembles the object that a
 * toggle lives on. Public fields are filled in after a component is added and before the first
 * frame, so the values are in place when it begins to update. Sounds and haptics are judged from
 * the trace, while level events go through the shared event manager.
 */
#include "UiTestSupport.h"

#include "core/EventManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "road/RoadHandler.h"
#include "ui/FPSDisplay.h"
#include "ui/InputSlider.h"
#include "ui/MuteButton.h"
#include "ui/PauseButton.h"
#include "ui/PauseOverlay.h"
#include "ui/PellarinAnimation.h"
#include "ui/StartButton.h"

#include <gtest/gtest.h>

#include <algorithm>

using Engine::Object;
using Engine::World;
using Managers::EventManager;
using UiTest::MakeRect;

namespace {

// A starting colour unlike kRed or plain white, so a test can tell that a toggle gave back the
// saved colour and not some default.
constexpr Rgba kIconColour{0.2f, 0.8f, 0.4f, 1};
constexpr Rgba kRed{1, 0, 0, 1};

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiTest::MakeAudio(world);
        canvas = &UiTest::MakeCanvas(world);
    }
    // A toggle button with its icon in kIconColour.
    template <class T> T& Toggle(const char* name) {
        // The image, its colour and the button are in place before T is added, so T can find both
        // siblings and the starting colour however early it looks.
        Object& o = MakeRect(world, name, *canvas);
        o.AddComponent<Engine::Image>().color = kIconColour;
        o.AddComponent<Engine::Button>();
        return o.AddComponent<T>();
    }
    Engine::Button& ButtonOf(Engine::Component& c) { return *c.object().GetComponent<Engine::Button>(); }
    Rgba ColourOf(Engine::Component& c) { return c.object().GetComponent<Engine::Image>()->color; }

    World world;
    // Declared after world and built from it, so it is destroyed first and does not outlive the
    // world it taps.
    UiTest::TraceTap trace{world};
    Object* canvas = nullptr;
};

TEST_F(ButtonsTest, MuteTurnsRedAndFadesTheMixOutThenBack) {
    auto& mute = Toggle<UI::MuteButton>("Mute");
    mute.normalSnapshot = Engine::AudioMixer::FindSnapshot("Normal");
    mute.mutedSnapshot = Engine::AudioMixer::FindSnapshot("Muted");
    world.Frame(1.0f / 60);
    Engine::AudioMixer& mixer = world.System<Engine::AudioSystem>().mixer();

    ButtonOf(mute).Click();
    EXPECT_EQ(ColourOf(mute), kRed);
    EXPECT_EQ(mixer.target(), "Muted");
    // The target switches on the click itself, but the gain follows over about 0.2 s: near one
    // half after 0.1 s and exactly 0 by 0.22 s.
    UiTest::Run(world, 0.1);
    EXPECT_NEAR(mixer.Gain(Engine::MixGroup::Music), 0.5f, 0.1f);
    UiTest::Run(world, 0.12);
    EXPECT_FLOAT_EQ(mixer.Gain(Engine::MixGroup::Music), 0);

    ButtonOf(mute).Click();
    EXPECT_EQ(ColourOf(mute), kIconColour);
    EXPECT_EQ(mixer.target(), "Normal");
    // 0.25 s outlasts the fade back. The Sfx group is read this time, so more than the music is
    // seen to follow the mix.
    UiTest::Run(world, 0.25);
    EXPECT_FLOAT_EQ(mixer.Gain(Engine::MixGroup::Sfx), 1);

    auto haptics = trace.Calls("haptic");
    EXPECT_EQ(std::count(haptics.begin(), haptics.end(), "Pop"), 2);
    auto audio = trace.Calls("audio");
    EXPECT_EQ(std::count(audio.begin(), audio.end(), "PlayButtonClick"), 2);
}

TEST_F(ButtonsTest, PauseTogglesTheTimeScaleAndItsColour) {
    auto& pause = Toggle<UI::PauseButton>("Pause");
    world.Frame(1.0f / 60);
    // No frame runs between a click and its checks, so the time scale and the colour have to
    // change inside the click.
    ButtonOf(pause).Click();
    EXPECT_FLOAT_EQ(world.time().timeScale, 0);
    EXPECT_EQ(ColourOf(pause), kRed);
    ButtonOf(pause).Click();
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    EXPECT_EQ(ColourOf(pause), kIconColour);
}

// Losing the window's focus pauses under the overlay; only a tap resumes, and it gives back the
// time scale the pause found (0 while a tutorial tip holds the game).
class PauseOverlayTest : public ButtonsTest, public ::testing::WithParamInterface<float> {};

TEST_P(PauseOverlayTest, FocusLossPausesUnderTheOverlayUntilATapRestoresTheTimeScale) {
    const float before = GetParam();
    // The button and image sit on the inner panel and the PauseOverlay on its parent, so the panel
    // can be switched off while the object that carries the component stays active.
    Object& panel = MakeRect(world, "Panel", MakeRect(world, "Overlay", *canvas, true), true);
    panel.AddComponent<Engine::Image>();
    auto& resume = panel.AddComponent<Engine::Button>();
    panel.transform().parent()->object().AddComponent<UI::PauseOverlay>();
    auto& pause = Toggle<UI::PauseButton>("Pause");
    world.Frame(1.0f / 60);
    EXPECT_FALSE(panel.activeSelf());
    world.time().timeScale = before;

    auto& input = world.System<Engine::Input>();
    // With a starting scale of 1, a second loss that saved the scale again would store the 0 of
    // the pause, and the tap would then leave the game frozen.
    for (int loss = 0; loss < 2; ++loss) { // a second loss while paused changes nothing
        input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::FocusLost, {}});
        UiTest::Run(world, 0.5);
        EXPECT_TRUE(pause._isPaused);
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_FLOAT_EQ(world.time().timeScale, 0);
        EXPECT_EQ(ColourOf(pause), kRed);
    }
    resume.Click();
    EXPECT_FALSE(pause._isPaused);
    EXPECT_FALSE(panel.activeSelf());
    // Compared with the value found and not with a fixed 1; the run that starts from 0 would
    // expose a resume that simply sets 1.
    EXPECT_FLOAT_EQ(world.time().timeScale, before);
    EXPECT_EQ(ColourOf(pause), kIconColour);
}

INSTANTIATE_TEST_SUITE_P(TimeScaleBefore, PauseOverlayTest, ::testing::Values(1.0f, 0.0f));

TEST_F(ButtonsTest, BothTogglesIgnoreClicksOnceTheLevelHasEnded) {
    auto& mute = Toggle<UI::MuteButton>("Mute");
    mute.normalSnapshot = Engine::AudioMixer::FindSnapshot("Normal");
    mute.mutedSnapshot = Engine::AudioMixer::FindSnapshot("Muted");
    auto& pause = Toggle<UI::PauseButton>("Pause");
    // Runs a frame before the level end is raised, so that both toggles are already going when the
    // event arrives.
    world.Frame(1.0f / 60);
    EventManager::Instance().OnONLevelEnd(false);
    ButtonOf(mute).Click();
    ButtonOf(pause).Click();
    EXPECT_FALSE(mute._isMuted);
    EXPECT_EQ(ColourOf(mute), kIconColour);
    EXPECT_EQ(world.System<Engine::AudioSystem>().mixer().target(), "Normal");
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    EXPECT_EQ(ColourOf(pause), kIconColour);
}

// Counts the starts, so a second one shows up as 2 where a flag would hide it.
struct StartCounter {
    int starts = 0;
    void OnStart() { ++starts; }
};

TEST_F(ButtonsTest, StartButtonPulsesThenStartsTheLevelOnceAndHides) {
    Object& o = MakeRect(world, "Start", *canvas, true);
    o.AddComponent<Engine::Image>();
    o.AddComponent<Engine::Button>();
    auto& start = o.AddComponent<Utilities::StartButton>();
    world.Frame(1.0f / 60);
    StartCounter counter;
    EventManager::Instance().ONLevelStart.Subscribe(&counter, &StartCounter::OnStart);
    UiTest::Run(world, 0.5);
    // Two bounds show that the button has grown by 2 to 10 percent without tying the test to an
    // exact phase of the pulse.
    float pulse = o.transform().localScale().x;
    EXPECT_GT(pulse, 1.02f);
    EXPECT_LT(pulse, 1.1f);

    UiTest::Tap(world, {270, 480});
    EXPECT_EQ(counter.starts, 1);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_TRUE(start._scaleTween.paused());
    o.SetActive(true); // shown again, it has no handler left to run
    UiTest::Tap(world, {270, 480});
    EXPECT_EQ(counter.starts, 1);
    auto audio = trace.Calls("audio");
    EXPECT_EQ(std::count(audio.begin(), audio.end(), "PlayButtonClick"), 1);
}

TEST_F(ButtonsTest, SplashDropsTiltsAndRocksTheLogoAndPopsTheTitle) {
    Object& splash = MakeRect(world, "Splash", *canvas, true);
    Object& horse = MakeRect(world, "Horse", splash);
    horse.GetComponent<Engine::RectTransform>()->anchoredPosition = {0, 900};
    Object& title = MakeRect(world, "Title", splash);
    title.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    auto& anim = splash.AddComponent<PellarinAnimation>();
    anim.horseYTarget = 100;
    anim.horseRotationTime = 1;
    // Euler angles read from 0 to 360, so a tilt to the other side appears as, say, 345;
    // subtracting 360 turns that into -15.
    auto angle = [&] {
        float z = horse.transform().localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    world.Frame(1.0f / 60); // the splash starts here
    double started = world.time().time;
    // Takes a moment on the splash's own clock and runs just the time still missing, so rounding
    // to whole frames in one step does not add up over the later ones.
    auto runTo = [&](double t) { UiTest::Run(world, t - (world.time().time - started)); };

    // The tilt and the title's pop come late: at 0.74 s neither has begun, and by 0.8 s the logo
    // is at its target height.
    runTo(0.74);
    EXPECT_NEAR(angle(), 0, 0.5);
    EXPECT_NEAR(title.transform().localScale().x, 0.2f, 1e-4);
    runTo(0.8);
    EXPECT_FLOAT_EQ(horse.GetComponent<Engine::RectTransform>()->anchoredPosition.y, 100);
    // With a swing of 1 s the first tilt needs 0.5 s, from about 0.75 to 1.25. From there the logo
    // crosses 0 at 1.75, reaches -15 at 2.25 and is back at 15 at 3.25.
    runTo(1.26);
    EXPECT_NEAR(angle(), 15, 0.5) << "the first tilt takes half a swing";
    runTo(1.76);
    // The tolerance is wider in mid-swing: 30 degrees in 1 s already average half a degree per
    // frame.
    EXPECT_NEAR(angle(), 0, 1.5);
    EXPECT_NEAR(title.transform().localScale().x, 1, 1e-3);
    runTo(2.26);
    EXPECT_NEAR(angle(), -15, 0.5);
    runTo(3.26);
    EXPECT_NEAR(angle(), 15, 0.5);
    // Sixty swings of 1 s after 1.25 put the end at 61.25, which the checks at 61.2 and 61.3
    // enclose. Sixty is even, so the last swing returns to 15 and not to -15.
    runTo(61.2);
    EXPECT_NEAR(angle(), 15, 0.5);
    EXPECT_TRUE(anim._horseRotationTween.active());
    runTo(61.3);
    EXPECT_FALSE(anim._horseRotationTween.active()) << "60 swings in all, ending where the loop began";
    EXPECT_NEAR(angle(), 15, 0.5);

    auto audio = trace.Take("audio");
    // The size is asserted first because the entry is then read by index. The sound is due 0.3 s
    // after the start, give or take a frame and a half (0.025 s).
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0]["call"], "PlayPellarinSfx");
    EXPECT_NEAR(audio[0]["t"].get<double>() - started, 0.3, 1.5 / 60);
}

TEST_F(ButtonsTest, DisablingTheSplashPausesTheRockingLoop) {
    Object& splash = MakeRect(world, "Splash", *canvas, true);
    MakeRect(world, "Horse", splash);
    MakeRect(world, "Title", splash);
    auto& anim = splash.AddComponent<PellarinAnimation>();
    UiTest::Run(world, 1.5);
    // Without a running loop the check for a paused one would mean nothing, hence the ASSERT.
    ASSERT_TRUE(anim._horseRotationTween.active());
    anim.SetEnabled(false);
    EXPECT_TRUE(anim._horseRotationTween.paused());
}

TEST_F(ButtonsTest, SliderShowsItsValueAndSetsTheRoadSensitivity) {
    Object& road = world.CreateObject("Road");
    road.SetActive(false); // its content is not needed here
    auto& handler = road.AddComponent<RoadHandler>();
    Object& o = MakeRect(world, "Slider", *canvas);
    auto& slider = o.AddComponent<Engine::Slider>();
    slider.minValue = 1;
    slider.maxValue = 20;
    for (const char* child : {"Background", "Fill", "Handle", "Label"})
        MakeRect(world, child, o);
    // Child 3 is the Label, the last of the four made above, so the order of that list matters.
    auto& label = o.transform().GetChild(3)->object().AddComponent<Engine::Text>();
    o.AddComponent<InputSlider>().roadHandler = Engine::WeakRef(&handler);
    world.Frame(1.0f / 60);
    // 12.7 lies inside the range of 1 to 20, so the range does not alter it. The label keeps the
    // decimal while the sensitivity drops it; rounding would give 13.
    slider.SetValue(12.7f);
    world.Frame(1.0f / 60);
    EXPECT_EQ(label.text, "12.7");
    EXPECT_EQ(handler.sensitivity, 12);
}

TEST_F(ButtonsTest, FrameRateLabelShowsTheMeanRateEveryHalfSecond) {
    Object& o = MakeRect(world, "Fps", *canvas);
    auto& text = o.AddComponent<Engine::Text>();
    auto& fps = o.AddComponent<UI::FPSDisplay>();
    // Frames of 0.02 s are 50 a second, and 0.6 s is enough to pass the half-second refresh.
    UiTest::Run(world, 0.6, 0.02f);
    EXPECT_EQ(text.text, "50.00 FPS");
    EXPECT_FLOAT_EQ(fps.GetFPS(), 50);
    world.time().timeScale = 0;
    UiTest::Run(world, 1);
    world.time().timeScale = 1;
    // Frames of 0.025 s are 40 a second. Some faster frames from before the freeze can share the
    // new mean, so it is held between 40 and 50 and not given exactly.
    UiTest::Run(world, 0.6, 0.025f);
    // Frozen frames count for nothing: the mean is of the 50 and 40 per second frames around them.
    EXPECT_GE(fps.GetFPS(), 40);
    EXPECT_LT(fps.GetFPS(), 50);
    EXPECT_EQ(text.text.substr(text.text.size() - 4), " FPS");
}

} // namespace
