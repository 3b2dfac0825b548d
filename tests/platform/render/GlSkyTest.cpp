/*
 * Checks the sky in three steps: how a material is read into a SkyLook, whether the generated
 * cloud noise repeats without a seam, and how the skies in the content folder look when captured.
 * The first two need no GL context; the last uses the scene fixture and compares pixels from the
 * top and bottom of each picture.
 */
#include "GlTestSupport.h"

#include "platform/core/Content.h"
#include "platform/render/Sky.h"

#include <filesystem>
#include <vector>

using namespace Engine;

namespace {

TEST(SkyLookTest, ReadsTheSkyMaterialWithDefaultsForWhatItLeavesOut) {
    Material m;
    m.shader = "Sky";
    m.color = {0.1f, 0.2f, 0.3f};
    m.SetColor("_HorizonColor", {0.9f, 0.8f, 0.7f});
    m.SetFloat("_Clouds", 0.5f);
    SkyLook look = SkyLook::From(m);
    EXPECT_EQ(look.zenith, m.color);
    EXPECT_EQ(look.horizon, (Rgba{0.9f, 0.8f, 0.7f}));
    EXPECT_FLOAT_EQ(look.clouds, 0.5f);
    // Values the material does not set are compared with a default SkyLook rather than with
    // numbers, so changing a default does not break the test.
    EXPECT_EQ(look.ground, SkyLook{}.ground);
    EXPECT_FLOAT_EQ(look.sunSize, SkyLook{}.sunSize);
    EXPECT_FLOAT_EQ(look.stars, 0);
}

TEST(SkyLookTest, CloudNoiseTilesAndSpansItsRange) {
    constexpr int kSize = 64;
    std::vector<uint8_t> noise;
    SkyShader::CloudNoise(kSize, noise);
    ASSERT_EQ(noise.size(), static_cast<size_t>(kSize * kSize * 4));
    int lowest = 255, highest = 0;
    // The noise has four bytes a pixel, and only the first is examined.
    for (size_t i = 0; i < noise.size(); i += 4) {
        lowest = std::min<int>(lowest, noise[i]);
        highest = std::max<int>(highest, noise[i]);
    }
    EXPECT_GT(highest - lowest, 100);
    // Across the seam neighbours differ no more than neighbours inside do.
    auto at = [&](int x, int y) { return static_cast<int>(noise[static_cast<size_t>(y * kSize + x) * 4]); };
    int inside = 0, seam = 0;
    for (int y = 0; y < kSize; ++y) {
        inside = std::max(inside, std::abs(at(1, y) - at(2, y)));
        // Column 63 is set against column 0, its neighbour once the noise repeats. The measure for
        // the inside is the largest step between columns 1 and 2, with 12 levels of slack.
        seam = std::max(seam, std::abs(at(kSize - 1, y) - at(0, y)));
    }
    EXPECT_LE(seam, inside + 12);
}

class GlSkyTest : public GlSceneTest {};

TEST_F(GlSkyTest, EverySkyOfTheContentLoadsAndLooksItsOwn) {
    std::vector<std::string> skies;
    for (const auto& entry : std::filesystem::directory_iterator(Content::PathOf("materials/skies")))
        if (entry.path().extension() == ".json")
            skies.push_back("materials/skies/" + entry.path().filename().string());
    ASSERT_GE(skies.size(), 3u) << "a level chooses among several skies";

    Camera& camera = AddCamera({0, 1, 0});
    camera.transform().SetEulerAngles({-20, 0, 0}); // looking up a little
    auto& env = world.CreateObject("Environment").AddComponent<SceneEnvironment>();
    std::vector<Rgba8> tops;
    for (const std::string& sky : skies) {
        std::string error;
        // Loading straight into the environment's skybox replaces the previous sky, so one scene
        // serves them all.
        ASSERT_TRUE(Material::Load(sky, env.skybox, error)) << error;
        EXPECT_EQ(env.skybox->shader, "Sky") << sky;
        Bitmap shot = Shoot(48, 96);
        // Rows run from the top, so in a picture 96 high these are the middle pixels near the
        // upper and lower edges.
        Rgba8 top = shot.At(24, 2), low = shot.At(24, 93);
        EXPECT_NE(top, low) << sky << " has no gradient";
        for (size_t i = 0; i < tops.size(); ++i) {
            // The differences of the three channels are added up: 10 in each gives 30, which is
            // still too alike. Tops are stored in the order of the skies, so index i names the
            // right one in the message.
            int difference =
                std::abs(top.r - tops[i].r) + std::abs(top.g - tops[i].g) + std::abs(top.b - tops[i].b);
            EXPECT_GT(difference, 30) << sky << " looks like " << skies[i];
        }
        tops.push_back(top);
    }
}

} // namespace
