/*
 * Checks that a painter registered under a name runs once, on the first Find, and that registering
 * the name again replaces it.
 */
#include "platform/render/PictureLibrary.h"

#include <gtest/gtest.h>

namespace {

using Engine::Bitmap;
using Engine::PictureLibrary;

void Solid(Bitmap& out, uint8_t red) {
    out.width = 2;
    out.height = 1;
    out.rgba = {red, 0, 0, 255, red, 0, 0, 255};
}

TEST(PictureLibrary, PaintsAPictureOnceOnItsFirstUseAndKnowsItByName) {
    int paints = 0;
    PictureLibrary::Register("test/once", [&paints](Bitmap& out) {
        ++paints;
        Solid(out, 10);
    });
    EXPECT_TRUE(PictureLibrary::Has("test/once"));
    EXPECT_EQ(paints, 0);
    const Bitmap* first = PictureLibrary::Find("test/once");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->At(1, 0), (Engine::Rgba8{10, 0, 0, 255}));
    // The same pointer comes back and the count stays 1, so the painted picture is kept.
    EXPECT_EQ(PictureLibrary::Find("test/once"), first);
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(PictureLibrary::Has("test/none"));
    EXPECT_EQ(PictureLibrary::Find("test/none"), nullptr);
}

TEST(PictureLibrary, ASecondPainterForANameReplacesTheFirst) {
    PictureLibrary::Register("test/twice", [](Bitmap& out) { Solid(out, 1); });
    EXPECT_EQ(PictureLibrary::Find("test/twice")->At(0, 0).r, 1);
    // The first picture has been painted by now, so replacing the painter must also drop the kept
    // picture; Find would otherwise still give 1.
    PictureLibrary::Register("test/twice", [](Bitmap& out) { Solid(out, 2); });
    EXPECT_EQ(PictureLibrary::Find("test/twice")->At(0, 0).r, 2);
    int named = 0;
    for (const std::string& name : PictureLibrary::Names())
        named += name == "test/twice" ? 1 : 0;
    EXPECT_EQ(named, 1);
}

} // namespace
