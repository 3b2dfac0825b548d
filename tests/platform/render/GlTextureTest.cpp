/*
 * Checks the halving step that makes the smaller texture levels, feeding HalveInto small RGBA
 * pictures from a table and comparing the size and the four channels of the result.
 */
#include "platform/render/GlTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Engine::GlTexture;

namespace {

// One channel's value at each pixel, the other three fixed, so a pixel is easy to write down.
std::vector<uint8_t> Picture(const std::vector<int>& red) {
    std::vector<uint8_t> rgba;
    for (int r : red)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(r), 10, 200, 255});
    return rgba;
}

TEST(GlTexture, EachSmallerLevelIsTheRoundedMeanOfTwoByTwoBlocks) {
    struct Case {
        int width, height;
        std::vector<int> red;
        int halfWidth, halfHeight;
        std::vector<int> expected;
    };
    // Red values are in row order. In the 4 x 2 case the left block is 0, 4, 2, 6, so 12 / 4 = 3,
    // and the right one is 8, 8, 8, 9, so 33 / 4 = 8.25 gives 8.
    const Case cases[] = {
        {2, 2, {0, 255, 255, 255}, 1, 1, {191}},
        {4, 2, {0, 4, 8, 8, 2, 6, 8, 9}, 2, 1, {3, 8}},
        // An odd last column repeats its edge pixel.
        {3, 1, {10, 20, 30}, 1, 1, {15}},
        {1, 3, {10, 20, 31}, 1, 1, {15}},
        {1, 1, {77}, 1, 1, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<uint8_t> half;
        GlTexture::HalveInto(Picture(c.red).data(), c.width, c.height, half);
        // Fatal on a wrong size, because the loop below indexes half without a bounds check.
        ASSERT_EQ(half.size(), static_cast<size_t>(c.halfWidth * c.halfHeight * 4));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(half[i * 4], c.expected[i]) << "pixel " << i;
            EXPECT_EQ(half[i * 4 + 1], 10);
            EXPECT_EQ(half[i * 4 + 2], 200);
            EXPECT_EQ(half[i * 4 + 3], 255);
        }
    }
}

} // namespace
