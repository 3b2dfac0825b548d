/*
 * Draws canvas elements through the renderer and reads pixels back to check order, fill,
 * transparency, text alignment and hiding. The fixture sets up a black scene and a canvas as large
 * as the screen; Element places a bare rectangle, Panel puts a coloured image on one, Shoot draws
 * the frame, and At reads a pixel with y counted upwards. Positions, sizes and probes therefore
 * share one set of numbers.
 */
#include "GlTestSupport.h"

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

namespace {

// The interface drawn over the scene: a 200 x 400 screen and a canvas of the same reference size,
// so canvas units are pixels.
class GlInterfaceTest : public GlSceneTest {
protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        // A skip in the base SetUp only returns from that call, so the rest of this one has to be
        // left out by hand.
        if (IsSkipped()) return;
        world.System<Input>().SetScreenSize(200, 400);
        AddCamera({0, 0, -5}).backgroundColor = {0, 0, 0};
        canvasObject = &world.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>().referenceResolution = {200, 400};
    }

    // A rectangle `size` big with its lower left corner at `corner`, in canvas units.
    Object& Element(const char* name, Vec2 corner, Vec2 size, Transform* parent = nullptr) {
        Object& o = world.CreateObject(name, parent ? parent : &canvasObject->transform());
        auto& r = o.AddComponent<RectTransform>();
        // With anchors and pivot at the lower left, anchoredPosition is the element's own corner
        // and sizeDelta its full size.
        r.anchorMin = r.anchorMax = {0, 0};
        r.pivot = {0, 0};
        r.anchoredPosition = corner;
        r.sizeDelta = size;
        return o;
    }
    Engine::Image& Panel(const char* name, Vec2 corner, Vec2 size, Rgba colour, Transform* parent = nullptr) {
        auto& image = Element(name, corner, size, parent).AddComponent<Engine::Image>();
        image.color = colour;
        return image;
    }
    // Rows of the picture run top first; the interface's y runs up.
    static Rgba8 At(const Bitmap& shot, int x, int yUp) { return shot.At(x, shot.height - 1 - yUp); }

    Object* canvasObject = nullptr;
};

TEST_F(GlInterfaceTest, ImagesDrawInTreeOrderWithFillAndGroupAlpha) {
    Panel("Back", {0, 0}, {200, 200}, {1, 0, 0});
    Panel("Front", {50, 50}, {100, 100}, {0, 0, 1}); // later in the tree: on top
    Engine::Image& bar = Panel("Bar", {0, 300}, {200, 40}, {0, 1, 0});
    bar.type = Engine::Image::Type::Filled;
    // A quarter of 200 is 50, so the probe at x = 30 is filled and the one at 100 is not.
    bar.fillAmount = 0.25f;
    Object& faded = Element("Faded", {0, 350}, {200, 40});
    faded.AddComponent<CanvasGroup>().alpha = 0.5f;
    // Placed from the corner of Faded, so it covers y from 350 to 390. Half of white over black is
    // 127.5, hence about 128 at y = 370.
    Panel("Half", {0, 0}, {200, 40}, {1, 1, 1}, &faded.transform());

    Bitmap shot = Shoot(200, 400);
    EXPECT_EQ(At(shot, 20, 20), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(shot, 100, 100), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(At(shot, 30, 320), (Rgba8{0, 255, 0, 255})) << "inside the filled quarter";
    EXPECT_EQ(At(shot, 100, 320), (Rgba8{0, 0, 0, 255})) << "past the fill";
    Rgba8 half = At(shot, 100, 370);
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_EQ(At(shot, 100, 250), (Rgba8{0, 0, 0, 255})) << "nothing drawn there";
}

TEST_F(GlInterfaceTest, TextIsDrawnInsideItsRectangleByAlignment) {
    Object& left = Element("Left", {0, 300}, {200, 60});
    auto& leftText = left.AddComponent<Engine::Text>();
    leftText.text = "Level 12";
    leftText.fontSize = 40;
    leftText.alignment = Engine::Text::Alignment::Left;
    Object& right = Element("Right", {0, 100}, {200, 60});
    auto& rightText = right.AddComponent<Engine::Text>();
    rightText.text = "x5";
    rightText.fontSize = 40;
    rightText.alignment = Engine::Text::Alignment::Right;

    Bitmap shot = Shoot(200, 400);
    // Finds the outermost columns with a bright pixel in rows fromY up to but not including toY.
    // With none, last stays -1 and first stays the width.
    auto litColumns = [&](int fromY, int toY, int& first, int& last) {
        first = shot.width, last = -1;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (At(shot, x, y).r > 128) first = std::min(first, x), last = std::max(last, x);
    };
    int first = 0, last = 0;
    litColumns(300, 360, first, last);
    EXPECT_LT(first, 10) << "left-aligned text starts at the left edge";
    EXPECT_LT(last, 190);
    litColumns(100, 160, first, last);
    EXPECT_GT(last, 185) << "right-aligned text ends at the right edge";
    EXPECT_GT(first, 100);
    litColumns(170, 290, first, last);
    EXPECT_EQ(last, -1) << "nothing between the two";
}

TEST_F(GlInterfaceTest, InactiveOrDisabledGraphicsAreNotDrawn) {
    // Each panel would cover the whole screen in white, so one black pixel shows that neither was
    // drawn.
    Panel("Hidden", {0, 0}, {200, 400}, {1, 1, 1}).object().SetActive(false);
    Panel("Off", {0, 0}, {200, 400}, {1, 1, 1}).SetEnabled(false);
    Bitmap shot = Shoot(200, 400);
    EXPECT_EQ(At(shot, 100, 200), (Rgba8{0, 0, 0, 255}));
}

} // namespace
