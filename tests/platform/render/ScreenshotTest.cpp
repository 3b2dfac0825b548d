/*
 * Renders small scenes with OpenGL and checks the pixels that come back as a Bitmap. GlSceneTest
 * supplies the scene helpers, Shoot draws the picture, and Project turns a world point into the
 * pixel where that point should appear, so the checks need no reference image. Two further tests
 * cover the PNG writer, by reading a file back and by making the write fail. The last test runs
 * the whole program and applies similar pixel checks to the file it leaves on disk.
 */
#include "GlTestSupport.h"

#include "../../acceptance/ProgramRun.h"

#include "platform/render/Screenshot.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <set>

using namespace Engine;

namespace {

const Rgba kSky{0.30f, 0.75f, 0.35f};
const Vec3 kEye{0, 1, -6};

class ScreenshotTest : public GlSceneTest {
protected:
    // A camera, a sun, a red box on the left and a blue sphere on the right in front of a flat
    // green sky, and a white floor filling the bottom of the picture.
    void BuildTestScene() {
        AddCamera(kEye);
        AddSky(kSky);
        AddShape("Box", "Box", {-1.0f, 1, 0}, MaterialOf({0.9f, 0.1f, 0.1f}), {1.2f, 1.2f, 1.2f});
        AddShape("Sphere", "Sphere", {1.1f, 1, 0}, MaterialOf({0.1f, 0.2f, 0.95f}), {1.3f, 1.3f, 1.3f});
        AddShape("Floor", "Plane", {0, 0, 10}, MaterialOf({0.95f, 0.95f, 0.95f}), {10, 1, 10});
    }

    // Compares red, green and blue, each within the tolerance, and leaves alpha out. The label
    // tells apart failures of several samples in one test.
    static void ExpectNear(Rgba8 pixel, Rgba expected, float tolerance, const char* where) {
        EXPECT_NEAR(Channel(pixel.r), expected.r, tolerance) << where;
        EXPECT_NEAR(Channel(pixel.g), expected.g, tolerance) << where;
        EXPECT_NEAR(Channel(pixel.b), expected.b, tolerance) << where;
    }
};

// The colour checks compare channels with each other, because lighting changes the brightness of a
// surface but should leave a red box mostly red.
TEST_F(ScreenshotTest, ShowsTheBoxTheSphereTheSkyAndTheFloorWhereTheyAre) {
    BuildTestScene();
    Bitmap shot = Shoot(270, 480);
    // Asserted rather than expected, since the fixed pixel positions below only make sense at this
    // size.
    ASSERT_EQ(shot.width, 270);
    ASSERT_EQ(shot.height, 480);

    int x = 0, y = 0;
    // The middle of the face turned to the camera: the box is centred at z = 0 and 1.2 deep, so
    // that face lies at z = -0.6. The sphere below works the same way, with 1.3 / 2 = 0.65.
    Project({-1.0f, 1, -0.6f}, kEye, 60, 270, 480, x, y);
    Rgba8 box = shot.At(x, y);
    EXPECT_GT(Channel(box.r), 0.35f);
    // The 8-bit channels are promoted to int before the multiplication, so doubling a value above
    // 127 does not wrap.
    EXPECT_GT(box.r, 2 * box.g) << "box at " << x << "," << y;
    EXPECT_GT(box.r, 2 * box.b) << "box at " << x << "," << y;

    Project({1.1f, 1, -0.65f}, kEye, 60, 270, 480, x, y);
    Rgba8 sphere = shot.At(x, y);
    EXPECT_GT(Channel(sphere.b), 0.35f);
    EXPECT_GT(sphere.b, 2 * sphere.r) << "sphere at " << x << "," << y;

    // Rows run top first: the sky is at the top, the floor at the bottom.
    ExpectNear(shot.At(135, 8), kSky, 0.02f, "sky at the top");
    ExpectNear(shot.At(5, 8), kSky, 0.02f, "sky in the top left corner");
    Rgba8 floor = shot.At(135, 470);
    EXPECT_GT(Channel(floor.r), 0.6f);
    EXPECT_GT(Channel(floor.b), 0.6f);
    EXPECT_EQ(floor.a, 255);

    std::set<uint32_t> colours;
    // A step of 4 * 97 bytes lands on the red byte of every 97th pixel, which gives 1337 samples
    // of the 129600. As 97 does not divide the width of 270, the samples wander across the columns
    // instead of staying in a few.
    for (size_t i = 0; i < shot.rgba.size(); i += 4 * 97)
        colours.insert(static_cast<uint32_t>(shot.rgba[i]) << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
    EXPECT_GT(colours.size(), 20u) << "the picture is nearly one colour";
}

TEST_F(ScreenshotTest, WithoutASkyTheCameraBackgroundFills) {
    Camera& camera = AddCamera(kEye);
    camera.backgroundColor = {0.8f, 0.2f, 0.6f};
    Bitmap shot = Shoot(32, 32);
    ExpectNear(shot.At(16, 16), camera.backgroundColor, 0.01f, "background");
}

// PNG is lossless, so the bytes read back must equal the bytes drawn, with no tolerance.
TEST_F(ScreenshotTest, PngHoldsThePictureTopRowFirst) {
    BuildTestScene();
    Bitmap shot = Shoot(90, 160);
    std::string path = (std::filesystem::temp_directory_path() / "rimeway-screenshot-test.png").string();
    std::string error;
    ASSERT_TRUE(Screenshot::WritePng(shot, path, error)) << error;

    int w = 0, h = 0, channels = 0;
    // The flip setting is global to stb_image, so it is set here rather than assumed. With
    // flipping on, the rows would arrive bottom first and the comparison would fail.
    stbi_set_flip_vertically_on_load(0);
    // Asking for 4 channels gives 90 * 160 * 4 = 57600 bytes, the same layout as shot.rgba.
    unsigned char* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    EXPECT_TRUE(std::equal(shot.rgba.begin(), shot.rgba.end(), read));
    stbi_image_free(read);
    std::remove(path.c_str());
}

TEST(ScreenshotFile, UnwritablePathOrEmptyPictureIsAnErrorNamingTheFile) {
    // 2 * 2 pixels of 4 bytes make the 16 bytes, so this picture is valid and only the path can
    // make the write fail.
    Bitmap image{2, 2, std::vector<uint8_t>(16, 255)};
    std::string error;
    EXPECT_FALSE(Screenshot::WritePng(image, "no-such-folder/for/shots.png", error));
    EXPECT_NE(error.find("no-such-folder/for/shots.png"), std::string::npos);
    EXPECT_FALSE(Screenshot::WritePng(Bitmap{}, "empty.png", error));
    EXPECT_NE(error.find("empty.png"), std::string::npos);
}

// The command end to end on a small scene of its own: a PNG of the asked size with the scene in
// it, and a clear line when the file cannot be written. No display is needed.
TEST(ScreenshotCommand, WritesTheFrameAtTheAskedTimeAndSize) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> env = {
        {"RIMEWAY_CONTENT_DIR", std::string(RIMEWAY_TEST_DIR) + "/platform/render/fixtures/content"},
        {"RIMEWAY_DATA_DIR", dir / "data"}};
    ProgramResult run =
        RunProgram(dir, RIMEWAY_BINARY,
                   {"screenshot", dir / "shot.png", "--level", "0", "--at", "0.5", "--size", "270x480"}, env);
    // A machine that cannot provide OpenGL skips the test. Another failure, or another exit code,
    // still goes on to the assertion below.
    if (run.exitCode == 1 && run.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(0);
    unsigned char* png = stbi_load((dir / "shot.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 270);
    EXPECT_EQ(h, 480);
    // Address of a pixel's red byte at 3 bytes per pixel. For (135, 8) that is (8 * 270 + 135) * 3
    // = 6885.
    auto at = [&](int x, int y) { return png + (static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 3; };
    int x = 0, y = 0;
    // Uses the same point and eye as the in-process test, so the fixture level has to keep its box
    // and camera in those places.
    Project({-1.0f, 1, -0.6f}, kEye, 60, w, h, x, y);
    EXPECT_GT(at(x, y)[0], 2 * at(x, y)[1]) << "the red box";
    EXPECT_NEAR(at(135, 8)[1], 0.75f * 255, 6) << "the sky";
    stbi_image_free(png);

    ProgramResult bad =
        RunProgram(dir, RIMEWAY_BINARY, {"screenshot", dir / "no/such/folder/shot.png", "--at", "0"}, env);
    EXPECT_EQ(bad.exitCode, 1);
    // Only the last line of the error output is compared, so earlier lines may come and go.
    EXPECT_EQ(Lines(bad.err).back(),
              "rimeway: " + (dir / "no/such/folder/shot.png") + ": cannot write the PNG file");
}

} // namespace
