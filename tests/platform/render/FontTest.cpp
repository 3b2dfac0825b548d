/*
 * Renders short strings with Font::Rasterize and judges the bitmaps by size, pixel counts and
 * single pixels instead of comparing whole pictures, so exact letter shapes are left open. The
 * last test also takes the failing path and reads the error text.
 */
#include "platform/render/Font.h"
#include "platform/render/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Engine;

namespace {

// Counts pixels whose alpha, the last of each four bytes, is above 128, so faint edge pixels are
// left out.
int Coverage(const Bitmap& picture) {
    int covered = 0;
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        covered += picture.rgba[i] > 128 ? 1 : 0;
    return covered;
}

TEST(FontTest, TextBecomesWhiteLettersOnClearWhoseSizeFollowsTheText) {
    Bitmap one, two, tall;
    std::string error;
    ASSERT_TRUE(Font::Rasterize("Ice", 32, false, 0, one, error)) << error;
    ASSERT_TRUE(Font::Rasterize("Ice Ice", 32, false, 0, two, error)) << error;
    ASSERT_TRUE(Font::Rasterize("Ice\nIce", 32, true, 0, tall, error)) << error;
    EXPECT_GT(Coverage(one), 50);
    EXPECT_GT(two.width, one.width * 3 / 2);
    EXPECT_EQ(two.height, one.height);
    EXPECT_GT(tall.height, one.height * 3 / 2) << "a second line";
    EXPECT_EQ(one.rgba[0], 255) << "letters are white; colour comes from the renderer";
    EXPECT_EQ(one.At(0, 0).a, 0) << "the corner is clear";
}

TEST(FontTest, AnOutlineRingsTheLettersInBlack) {
    Bitmap plain, ringed;
    std::string error;
    ASSERT_TRUE(Font::Rasterize("A", 48, true, 0, plain, error)) << error;
    ASSERT_TRUE(Font::Rasterize("A", 48, true, 3, ringed, error)) << error;
    // An outline of 3 pixels adds 3 on each side, so 6 in width.
    EXPECT_EQ(ringed.width, plain.width + 6);
    EXPECT_GT(Coverage(ringed), Coverage(plain));
    // The letters themselves are white, so nearly opaque pixels with a low red value come from the
    // outline.
    int black = 0;
    for (size_t i = 0; i < ringed.rgba.size(); i += 4)
        black += ringed.rgba[i + 3] > 200 && ringed.rgba[i] < 40 ? 1 : 0;
    EXPECT_GT(black, 50);
}

TEST(FontTest, EmptyTextIsAClearDotAndAMissingFontNamesTheSetting) {
    Bitmap picture;
    std::string error;
    ASSERT_TRUE(Font::Rasterize("", 32, false, 0, picture, error));
    EXPECT_EQ(picture.width, 1);
    EXPECT_EQ(picture.At(0, 0).a, 0);

    std::string nowhere = (std::filesystem::temp_directory_path() / "rimeway-no-fonts-here").string();
    // The variable belongs to the whole process, so it is removed right after the call and does
    // not reach later tests.
    setenv("RIMEWAY_FONT_DIR", nowhere.c_str(), 1);
    EXPECT_FALSE(Font::Rasterize("x", 17, false, 0, picture, error)); // a size no earlier test opened
    unsetenv("RIMEWAY_FONT_DIR");
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
    EXPECT_NE(error.find("RIMEWAY_FONT_DIR"), std::string::npos) << error;
}

} // namespace
