/*
 * Builds small canvases in a real world and checks where elements land on the screen and which of
 * them receive pointer events. The fixture holds one canvas with a raycaster; tests hang elements
 * under it, queue timed events on the input system and run frames to have them delivered.
 * Positions and sizes of elements are in canvas units, while taps and expected rectangles are in
 * screen pixels, half as large at the default screen these tests rely on. An element must have
 * been through a frame before it can be pressed.
 */
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Counts the presses that reach its object, which shows who won when elements overlap.
struct Recorder : Component, IPointerDownHandler {
    int downs = 0;
    void OnPointerDown(const PointerEventData&) override { ++downs; }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        canvasObject = &world.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<RectTransform>();
        raycaster = &canvasObject->AddComponent<GraphicRaycaster>();
    }
    RectTransform& Element(const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size,
                           Transform* parent = nullptr) {
        // Without a parent the element goes directly under the canvas, and later elements lie over
        // earlier ones.
        Object& o = world.CreateObject(name, parent ? parent : &canvasObject->transform());
        auto& r = o.AddComponent<RectTransform>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return r;
    }
    void Tap(Vec2 at) {
        world.Frame(1.0f / 60); // elements made since the last frame start: a press reaches only started ones
        double t = world.time().unscaledTime;
        world.System<Input>().Queue({t, PointerEvent::Kind::Down, at});
        world.Frame(1.0f / 60);
        // The release is stamped one frame after the press and queued only once the press has had
        // its frame, so the two are handled in separate frames.
        world.System<Input>().Queue({t + 1.0 / 60, PointerEvent::Kind::Up, at});
        world.Frame(1.0f / 60);
    }

    World world;
    Object* canvasObject;
    Canvas* canvas;
    GraphicRaycaster* raycaster;
};

// Pixels, with y counted upwards and x, y at the rectangle's lower left corner. On 540 x 960 the
// scale is 0.5: the right edge is 540 - 50 = 490 and the left 490 - 100 = 390; the top is 960 - 50
// = 910 and the bottom 910 - 50 = 860.
struct LayoutCase {
    int screenW, screenH;
    float x, y, w, h; // expected screen rectangle of the element
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, AnchorsAndPivotPlaceTheRectangle) {
    const LayoutCase& c = GetParam();
    world.System<Input>().SetScreenSize(c.screenW, c.screenH);
    // Top-right corner, 100 units in from both edges, 200 x 100, pivot at its own top right.
    auto& r = Element("badge", {1, 1}, {1, 1}, {1, 1}, {-100, -100}, {200, 100});
    RectTransform::Rect rect = r.ScreenRect();
    EXPECT_NEAR(rect.x, c.x, 0.01);
    EXPECT_NEAR(rect.y, c.y, 0.01);
    EXPECT_NEAR(rect.width, c.w, 0.01);
    EXPECT_NEAR(rect.height, c.h, 0.01);
}

// 540 x 960 is half the reference; 1080 x 2400 (a tall phone) scales by sqrt(1 * 1.25).
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(LayoutCase{540, 960, 390, 860, 100, 50},
                                           LayoutCase{1080, 2400, 1080 - 100 * 1.118034f - 200 * 1.118034f,
                                                      2400 - 100 * 1.118034f - 100 * 1.118034f,
                                                      200 * 1.118034f, 100 * 1.118034f}));

TEST_F(UiTest, StretchedAnchorsFollowTheParentAndScaleRotatesAboutThePivot) {
    // With stretched anchors sizeDelta is added to the parent's width: 1080 - 80 = 1000 units, or
    // 500 pixels, centred on x = 270. The height does not stretch and stays at 60 units.
    auto& bar = Element("bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-80, 60});
    RectTransform::Rect rect = bar.ScreenRect();
    EXPECT_NEAR(rect.x, 20, 0.01); // 40 units in from each side at half scale
    EXPECT_NEAR(rect.width, 500, 0.01);
    EXPECT_NEAR(rect.y, 20, 0.01);
    bar.transform().SetLocalScale({0.5f, 0.5f, 1});
    rect = bar.ScreenRect();
    // The pivot is at x = 270, so half of the new width lies to its left: 270 - 125 = 145.
    EXPECT_NEAR(rect.width, 250, 0.01);
    EXPECT_NEAR(rect.x, 145, 0.01); // pivot at the bottom centre stays put
    EXPECT_NEAR(rect.y, 20, 0.01);
    bar.transform().SetLocalEulerAngles({0, 0, 90});
    rect = bar.ScreenRect();
    // The result is the upright box around the turned element, so the sides swap: the height of 60
    // units, at half canvas scale and half local scale, becomes a width of 15.
    EXPECT_NEAR(rect.width, 15, 0.01);
    EXPECT_NEAR(rect.height, 250, 0.01);
}

TEST_F(UiTest, TopMostElementReceivesThePointer) {
    auto& back = Element("back", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    back.object().AddComponent<Image>();
    auto& backHandler = back.object().AddComponent<Recorder>();
    auto& front = Element("front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200});
    front.object().AddComponent<Image>();
    auto& frontHandler = front.object().AddComponent<Recorder>();
    // The middle of the screen. The front element covers 100 x 100 pixels around it, x from 220 to
    // 320 and y from 430 to 530, and the back one covers the whole screen.
    Tap({270, 480});
    EXPECT_EQ(frontHandler.downs, 1);
    EXPECT_EQ(backHandler.downs, 0);
    Tap({20, 20}); // outside the front element
    EXPECT_EQ(backHandler.downs, 1);

    // A group that does not block lets the pointer through to what lies below.
    auto& group = front.object().AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    Tap({270, 480});
    EXPECT_EQ(frontHandler.downs, 1);
    EXPECT_EQ(backHandler.downs, 2);

    // A switched-off raycaster delivers nothing.
    raycaster->SetEnabled(false);
    Tap({270, 480});
    Tap({20, 20});
    // Still the count from before: neither tap arrived, though both points lie on the back
    // element.
    EXPECT_EQ(backHandler.downs, 2);
}

TEST_F(UiTest, HandlerOnAParentTakesThePressOfItsChild) {
    auto& panel = Element("panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    // The panel has no Image, so the press can only hit the icon and has to climb to the handler
    // on its parent.
    auto& handler = panel.object().AddComponent<Recorder>();
    auto& icon =
        Element("icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}, &panel.transform());
    icon.object().AddComponent<Image>();
    Tap({270, 480});
    EXPECT_EQ(handler.downs, 1);
}

// OnceOnly takes itself off the event while that event is calling it, so the listener list changes
// in the middle of a click. `button` must be set before the first click, as it is used unchecked.
struct ClickCounter : Component {
    Button* button = nullptr;
    int clicks = 0;
    void OnceOnly() {
        button->onClick.RemoveListener(this, &ClickCounter::OnceOnly);
        ++clicks;
    }
    void Count() { ++clicks; }
};

TEST_F(UiTest, AListenerRemovedDuringItsClickDoesNotRunAgain) {
    auto& r = Element("button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 150});
    r.object().AddComponent<Image>();
    auto& button = r.object().AddComponent<Button>();
    auto& counter = r.object().AddComponent<ClickCounter>();
    counter.button = &button;
    button.onClick.AddListener(&counter, &ClickCounter::OnceOnly);
    button.onClick.AddListener(&counter, &ClickCounter::Count);
    Tap({270, 480});
    // Removing the first listener during the call must not make the second one be skipped, which
    // would give 1 here.
    EXPECT_EQ(counter.clicks, 2); // both ran in the first click
    Tap({270, 480});
    EXPECT_EQ(counter.clicks, 3); // only Count is left

    button.interactable = false;
    Tap({270, 480});
    EXPECT_EQ(counter.clicks, 3);
    button.interactable = true;
    // This group sits on the canvas, an ancestor of the button, so the block has to be inherited;
    // the button's own flag is on again.
    auto& group = canvasObject->AddComponent<CanvasGroup>();
    group.interactable = false;
    Tap({270, 480});
    EXPECT_EQ(counter.clicks, 3);
}

TEST_F(UiTest, ReleaseOutsideTheButtonIsNoClick) {
    auto& r = Element("button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 150});
    r.object().AddComponent<Image>();
    auto& button = r.object().AddComponent<Button>();
    auto& counter = r.object().AddComponent<ClickCounter>();
    button.onClick.AddListener(&counter, &ClickCounter::Count);
    world.Frame(1.0f / 60); // the button starts
    double t = world.time().unscaledTime;
    world.System<Input>().Queue({t, PointerEvent::Kind::Down, {270, 480}});
    world.System<Input>().Queue({t + 0.01, PointerEvent::Kind::Move, {10, 10}});
    // The button spans x from 195 to 345, so the release is well outside. It is stamped 0.02 s on,
    // more than one frame of 1/60 s, so two frames are run before the check.
    world.System<Input>().Queue({t + 0.02, PointerEvent::Kind::Up, {10, 10}});
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    EXPECT_EQ(counter.clicks, 0);
}

TEST_F(UiTest, SliderFollowsTheDrag) {
    // 800 units are 400 pixels, so the slider runs from x = 70 to x = 470. The middle, x = 270,
    // gives 1 + 0.5 * (9 - 1) = 5.
    auto& r = Element("slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {800, 100});
    r.object().AddComponent<Image>();
    auto& slider = r.object().AddComponent<Slider>();
    slider.minValue = 1;
    slider.maxValue = 9;
    slider.wholeNumbers = true;
    auto& input = world.System<Input>();
    world.Frame(1.0f / 60); // the slider starts
    double t = world.time().unscaledTime;
    input.Queue({t, PointerEvent::Kind::Down, {70, 480}}); // left edge at x = 70
    world.Frame(1.0f / 60);
    EXPECT_EQ(slider.value(), 1);
    input.Queue({t + 0.02, PointerEvent::Kind::Move, {270, 480}});
    world.Frame(1.0f / 60);
    EXPECT_EQ(slider.value(), 5);
    // No move to 470 comes first, so the release itself must carry the slider to its end.
    input.Queue({t + 0.04, PointerEvent::Kind::Up, {470, 480}});
    world.Frame(1.0f / 60);
    EXPECT_EQ(slider.value(), 9);
}

TEST_F(UiTest, NestedGroupsCombine) {
    auto& outer = Element("outer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto& inner = Element("inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}, &outer.transform());
    auto& a = outer.object().AddComponent<CanvasGroup>();
    auto& b = inner.object().AddComponent<CanvasGroup>();
    a.alpha = 0.5f;
    b.alpha = 0.5f;
    a.interactable = false;
    // Alphas multiply, 0.5 * 0.5 = 0.25, and one group that is not interactable is enough to
    // switch off what lies below it.
    GroupState s = GroupStateOf(inner.object());
    EXPECT_FLOAT_EQ(s.alpha, 0.25f);
    EXPECT_FALSE(s.interactable);
    // The walk up now ends at the inner group, leaving its own alpha and its own interactable
    // flag, which is on by default.
    b.ignoreParentGroups = true;
    s = GroupStateOf(inner.object());
    EXPECT_FLOAT_EQ(s.alpha, 0.5f);
    EXPECT_TRUE(s.interactable);
}

} // namespace
