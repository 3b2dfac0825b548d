/*
 * Builds small scenes in code, captures them off screen and judges the renderer by the pixels at
 * chosen world points and by its count of draw calls. Points are projected with the same eye and
 * field of view as the test camera, so a check names the spot on a surface rather than a pixel.
 * The scenes cover materials, blending, textures, text, particles, lines, sprites, morphing and
 * batching, and one test follows when drawn frames are shown. Tests that need a picture write it
 * to the temporary folder, which serves as the content folder while they run.
 */
#include "GlRendererTesting.h"

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Content.h"
#include "platform/render/GlMesh.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"
#include "platform/render/internal/GlBatches.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace Engine;

namespace {

using Engine::Testing::GlRendererTest;
using Engine::Testing::TemporaryContent;

TEST_F(GlRendererTest, PropertyBlockColourOverridesOneRendererOfASharedMaterial) {
    DarkCamera();
    auto red = MaterialOf({0.9f, 0.1f, 0.1f}, "Unlit");
    AddShape("Left", "Box", {-1, 0, 0}, red);
    MeshRenderer& right = AddShape("Right", "Box", {1, 0, 0}, red);
    MaterialPropertyBlock block;
    block.SetColor("_Color", {0.1f, 0.9f, 0.1f});
    right.SetPropertyBlock(block);

    Bitmap shot = Shoot(160, 160);
    // The points lie on the front faces of the boxes, half a unit nearer than their centres.
    // Perspective makes that depth matter: a point at the centre's depth projects to a different
    // pixel.
    Rgba8 left = PixelAt(shot, {-1, 0, -0.5f}), overridden = PixelAt(shot, {1, 0, -0.5f});
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.g, 50);
    EXPECT_GT(overridden.g, 200);
    EXPECT_LT(overridden.r, 50);
    EXPECT_EQ(red->color, (Rgba{0.9f, 0.1f, 0.1f})) << "the shared material is untouched";
}

TEST_F(GlRendererTest, TransparentSurfacesBlendOverWhatIsBehindThemWhateverTheirOrder) {
    DarkCamera();
    auto blue = MaterialOf({0.1f, 0.1f, 1.0f, 0.5f}, "Unlit");
    auto green = MaterialOf({0.1f, 1.0f, 0.1f, 0.5f}, "Unlit");
    blue->transparent = green->transparent = true;
    // The nearer pane is created first, so only sorting puts it last.
    AddShape("Near pane", "Quad", {0, 0, -1}, blue, {3, 3, 1});
    // The far pane spans x from -1 to 2. The line of sight through (-1, 0, -1) reaches its depth
    // at x = -1.25, just past its edge, while the one through (0.2, 0, -1) arrives at 0.25 and
    // crosses both panes.
    AddShape("Far pane", "Quad", {0.5f, 0, 0}, green, {3, 3, 1});
    AddShape("Wall", "Quad", {0, 0, 1}, MaterialOf({1, 0.1f, 0.1f}, "Unlit"), {20, 20, 1});

    Bitmap shot = Shoot(160, 160);
    Rgba8 throughOne = PixelAt(shot, {-1.0f, 0, -1}); // the near pane only
    Rgba8 throughTwo = PixelAt(shot, {0.2f, 0, -1});  // both panes
    EXPECT_GT(throughOne.r, 90) << "the wall shows through";
    EXPECT_GT(throughOne.b, 90) << "the pane tints it";
    // Drawn far to near, the nearer blue pane weighs twice the green one behind it.
    EXPECT_GT(throughTwo.b, throughTwo.g + 30);
    EXPECT_GT(throughTwo.g, throughOne.g);
}

TEST_F(GlRendererTest, ScrollSpeedMovesTheTextureAlongVWithGameTime) {
    TemporaryContent content;
    // Top half white, bottom half black: v below 0.5 is black once loaded.
    std::vector<uint8_t> topFirst(4 * 4 * 4, 255);
    // Pixels 8 to 15 are the lower two rows of the 4 by 4 picture. Their alpha byte is left at
    // 255.
    for (size_t i = 8; i < 16; ++i)
        topFirst[i * 4] = topFirst[i * 4 + 1] = topFirst[i * 4 + 2] = 0;
    std::string path = (std::filesystem::temp_directory_path() / "rimeway-stripes.png").string();
    ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 4, 4, topFirst.data(), 16));

    DarkCamera();
    auto moving = MaterialOf({1, 1, 1}, "Unlit");
    moving->texture = "rimeway-stripes.png";
    MeshRenderer& r = AddShape("Moving", "Quad", {0, 0, 0}, moving, {3, 3, 1});
    r.material().SetFloat("_ScrollSpeed", 0.5f);

    // Both points lie on the quad, which reaches 1.5 up and down, one in each half of the picture.
    // Moving the texture by half a repeat swaps the halves, so the later checks are the earlier
    // ones reversed.
    Vec3 upper{0, 0.6f, 0}, lower{0, -0.6f, 0};
    Bitmap before = Shoot(120, 120);
    EXPECT_GT(PixelAt(before, upper).r, 200);
    EXPECT_LT(PixelAt(before, lower).r, 60);
    for (int i = 0; i < 60; ++i) // one second: half a repeat
        world.Frame(1.0f / 60);
    Bitmap after = Shoot(120, 120);
    EXPECT_LT(PixelAt(after, upper).r, 60);
    EXPECT_GT(PixelAt(after, lower).r, 200);
    std::remove(path.c_str());
}

TEST_F(GlRendererTest, TextFacingTheCameraShowsAndAnEmptyTextShowsNothing) {
    DarkCamera();
    Object& label = world.CreateObject("Label");
    label.transform().SetEulerAngles({0, 180, 0}); // its face turned away
    auto& text = label.AddComponent<TextMesh3D>();
    text.text = "WIN";
    text.characterSize = 1.0f;
    // The label itself is turned half round, so the text can only be seen if this setting
    // overrides the object's own rotation.
    text.faceCamera = true;
    Bitmap shot = Shoot(160, 160);
    EXPECT_GT(LitPixels(shot), 200);

    text.text.clear();
    EXPECT_EQ(LitPixels(Shoot(160, 160)), 0);
}

TEST_F(GlRendererTest, ParticlesAndLinesDrawInTheirColours) {
    DarkCamera();
    Object& emitter = world.CreateObject("Sparks");
    auto& particles = emitter.AddComponent<ParticleSystem>();
    particles.startColor = {1, 0.9f, 0.2f, 1};
    particles.endColor = {1, 0.9f, 0.2f, 1};
    // Particles that stand still and keep one size and colour look the same at any age, so the
    // picture does not depend on how long they have lived.
    particles.startSpeed = 0;
    particles.startSize = particles.endSize = 0.6f;
    particles.shapeRadius = 1.0f;
    particles.Emit(30);
    Object& wire = world.CreateObject("Wire");
    auto& line = wire.AddComponent<LineRenderer>();
    line.positions = {{-3, -1.5f, 0}, {3, -1.5f, 0}};
    line.startWidth = line.endWidth = 0.3f;
    line.startColor = line.endColor = {0.2f, 1, 1, 1};

    Bitmap shot = Shoot(160, 160);
    Rgba8 onLine = PixelAt(shot, {0.5f, -1.5f, 0});
    EXPECT_GT(onLine.g, 180);
    EXPECT_GT(onLine.b, 180);
    EXPECT_LT(onLine.r, 100);
    // Counts pixels with much red and little blue. The line, with red at 0.2 and full blue, fails
    // both conditions and cannot stand in for the particles.
    int warm = 0;
    for (size_t i = 0; i < shot.rgba.size(); i += 4)
        warm += shot.rgba[i] > 120 && shot.rgba[i + 2] < 100 ? 1 : 0;
    EXPECT_GT(warm, 50) << "the yellow particles show";

    // With the particles cleared and the line left without points, a single lit pixel would mean
    // that something from the previous picture is still drawn.
    particles.Clear();
    line.SetPositionCount(0);
    EXPECT_EQ(LitPixels(Shoot(160, 160)), 0);
}

TEST_F(GlRendererTest, AMeshWoundTheOtherWayRoundIsDrawnByItsNormals) {
    DarkCamera();
    // Light from behind the camera only: faces turned to the view are bright, the far ones black.
    auto& env = world.CreateObject("Environment").AddComponent<SceneEnvironment>();
    env.sunDirection = {0, 0, 1};
    env.sunIntensity = 2;
    env.ambientColor = {0, 0, 0};
    Object& o = world.CreateObject("Inside out");
    MeshData& mesh = o.AddComponent<MeshFilter>().customMesh();
    mesh = ProceduralMesh::Box();
    // Swapping two corners of every triangle reverses its winding and leaves the normals as they
    // were, so the two now disagree about which side is the front.
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
        std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    mesh.MarkChanged();
    o.AddComponent<MeshRenderer>().sharedMaterial = MaterialOf({0.9f, 0.9f, 0.9f});
    o.transform().SetEulerAngles({30, 40, 0});

    // Taken the wrong way, the near faces would be culled and the far ones, unlit, would show.
    Rgba8 middle = Shoot(120, 120).At(60, 60);
    EXPECT_GT(middle.r, 100);
}

TEST_F(GlRendererTest, RenderersSharingAMorphingMeshEachShowTheirOwnWeights) {
    DarkCamera();
    auto mesh = std::make_shared<MeshData>(ProceduralMesh::Quad());
    mesh->blendShapes.push_back({"lift", std::vector<Vec3>(mesh->VertexCount(), Vec3{0, 1.5f, 0}), {}});
    auto white = MaterialOf({1, 1, 1}, "Unlit");
    // Every object gets the same mesh and the same material; only position and weight differ. A
    // renderer that kept the weights with the mesh would show both quads alike.
    auto add = [&](const char* name, float x, float weight) {
        Object& o = world.CreateObject(name);
        o.transform().SetPosition({x, 0, 0});
        o.AddComponent<MeshFilter>().SetMesh(mesh);
        auto& r = o.AddComponent<SkinnedMeshRenderer>();
        r.sharedMaterial = white;
        r.SetBlendShapeWeight(0, weight);
        return &r;
    };
    add("Resting", -1, 0);
    // A weight of 100 applies the full offset of 1.5. The quad is one unit high, so it moves from
    // -0.5..0.5 to 1..2 and leaves its old place empty, which is why both heights are looked at.
    SkinnedMeshRenderer* lifted = add("Lifted", 1, 100);

    Bitmap shot = Shoot(160, 160);
    EXPECT_EQ(renderer().stats().drawCalls, 1) << "small morphing meshes share one batch";
    EXPECT_FALSE(IsDark(PixelAt(shot, {-1, 0, 0})));
    EXPECT_TRUE(IsDark(PixelAt(shot, {-1, 1.5f, 0})));
    EXPECT_TRUE(IsDark(PixelAt(shot, {1, 0, 0})));
    EXPECT_FALSE(IsDark(PixelAt(shot, {1, 1.5f, 0})));

    lifted->SetBlendShapeWeight(0, 0); // a change of weight alone redraws it
    EXPECT_FALSE(IsDark(PixelAt(Shoot(160, 160), {1, 0, 0})));
}

TEST_F(GlRendererTest, SpritesShowTheirPictureTintedAndFlipped) {
    TemporaryContent content;
    // Left half red, right half blue.
    std::vector<uint8_t> picture(2 * 1 * 4, 255);
    picture[1] = picture[2] = 0; // red
    picture[4] = picture[5] = 0; // blue
    std::string path = (std::filesystem::temp_directory_path() / "rimeway-sprite.png").string();
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 1, 4, picture.data(), 8));
    // Pictures of sprites stop at their edges: at u = 0.1 the red is not mixed with the blue
    // from across a wrap.

    DarkCamera();
    Object& o = world.CreateObject("Flag");
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.sprite = "rimeway-sprite.png";
    sprite.size = {3, 2};
    Bitmap shot = Shoot(120, 120);
    // The sprite is 3 wide, so x = -1.2 is 0.3 from its left edge, or u = 0.1.
    EXPECT_GT(PixelAt(shot, {-1.2f, 0, 0}).r, 200);
    EXPECT_GT(PixelAt(shot, {1.2f, 0, 0}).b, 200);

    sprite.flipX = true;
    sprite.color = {1, 1, 1, 0.5f};
    shot = Shoot(120, 120);
    // Flipping brings the blue half to the left. At half alpha over a background blue of 0.1 it
    // comes to about 0.55, or 140 of 255, between the two limits.
    Rgba8 left = PixelAt(shot, {-1.2f, 0, 0});
    EXPECT_GT(left.b, 110);
    EXPECT_LT(left.b, 150) << "half see-through";
    EXPECT_GT(PixelAt(shot, {1.2f, 0, 0}).r, 110);
    std::remove(path.c_str());
}

TEST(GlMeshTest, BlendShapeWeightsArePercentOfTheirOffsets) {
    MeshData mesh = ProceduralMesh::Quad();
    mesh.blendShapes.push_back({"lift", std::vector<Vec3>(mesh.VertexCount(), Vec3{0, 2, 0}), {}});
    mesh.blendShapes.push_back({"push", std::vector<Vec3>(mesh.VertexCount(), Vec3{0, 0, 4}), {}});
    std::vector<GlVertex> out;
    // Half of the first offset of 2 and a quarter of the second of 4 both come to 1. The shapes
    // move different axes, so each weight is checked on its own while both apply together.
    GlMesh::Build(mesh, {50, 25}, out);
    ASSERT_EQ(out.size(), mesh.VertexCount());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_FLOAT_EQ(out[i].position[1], mesh.positions[i].y + 1);
        EXPECT_FLOAT_EQ(out[i].position[2], mesh.positions[i].z + 1);
    }
    GlMesh::Build(mesh, {}, out); // no weights: the base mesh
    EXPECT_FLOAT_EQ(out[0].position[1], mesh.positions[0].y);
    EXPECT_EQ(out[0].colour[3], 255) << "no colours read as opaque white";
}

} // namespace

TEST_F(GlRendererTest, ARendererHiddenOrDestroyedAfterAFrameIsNotDrawnTheNext) {
    DarkCamera();
    auto red = MaterialOf({0.9f, 0.1f, 0.1f}, "Unlit");
    MeshRenderer& left = AddShape("Left", "Box", {-1, 0, 0}, red);
    MeshRenderer& right = AddShape("Right", "Box", {1, 0, 0}, red);
    // This first picture makes the renderer draw both boxes, so the second shows that it holds on
    // to neither.
    Bitmap both = Shoot(160, 160);
    EXPECT_GT(PixelAt(both, {-1, 0, -0.5f}).r, 200);
    EXPECT_GT(PixelAt(both, {1, 0, -0.5f}).r, 200);

    // One box is only deactivated and the other destroyed, and a frame of the world runs before
    // the next picture is taken.
    left.object().SetActive(false);
    world.Destroy(right.object());
    world.Frame(1.0f / 60);
    Bitmap neither = Shoot(160, 160);
    EXPECT_TRUE(IsDark(PixelAt(neither, {-1, 0, -0.5f})));
    EXPECT_TRUE(IsDark(PixelAt(neither, {1, 0, -0.5f})));
}

TEST_F(GlRendererTest, StillAndSpinningShapesDrawInFewerBatchesWithTheSamePicture) {
    DarkCamera();
    auto red = MaterialOf({0.9f, 0.2f, 0.1f});
    auto blue = MaterialOf({0.1f, 0.3f, 0.9f});
    for (int i = 0; i < 6; ++i) {
        AddShape("Block", "Box", {-2.5f + static_cast<float>(i), -1, 2}, red, {0.6f, 0.6f, 0.6f});
        AddShape("Coin", "Cylinder", {-2.5f + static_cast<float>(i), 1, 2}, blue, {0.5f, 0.05f, 0.5f});
    }
    // Twelve shapes of one look: the moving kind's batch at once, the still regions' batches
    // once they have stood still, and the same picture either way.
    Bitmap first = Shoot(160, 160);
    EXPECT_LE(renderer().stats().drawCalls, 2);
    Bitmap settled;
    // The loop takes one picture more than kStillFrames, so the shapes have stood still long
    // enough when the last is kept.
    for (int i = 0; i <= internal::StaticBatches::kStillFrames; ++i)
        settled = Shoot(160, 160);
    EXPECT_LE(renderer().stats().drawCalls, 4);
    ASSERT_EQ(settled.rgba.size(), first.rgba.size());
    // This counts colour channels, not pixels: of the 102,400 bytes in the picture, fewer than 200
    // may differ by more than 3. That leaves room for rounding along edges but not for a misplaced
    // shape.
    int differing = 0;
    for (size_t i = 0; i < first.rgba.size(); ++i)
        differing += std::abs(first.rgba[i] - settled.rgba[i]) > 3 ? 1 : 0;
    EXPECT_LT(differing, 200) << "batched pieces keep their places and colours";
    EXPECT_GT(PixelAt(settled, {-2.5f, -1, 1.7f}).r, 150);
    EXPECT_GT(PixelAt(settled, {2.5f, 1, 1.7f}).b, 150);

    // A block that moves leaves its batch and is drawn where it went.
    Object* moved = world.Find("Block");
    ASSERT_NE(moved, nullptr);
    moved->transform().SetPosition({0, -1, -2});
    Bitmap after = Shoot(160, 160);
    EXPECT_GT(PixelAt(after, {0, -1, -2.3f}).r, 150);
}

TEST_F(GlRendererTest, EveryFullRoundShapeThatMovesIsPlacedInTheMovingBatch) {
    DarkCamera();
    auto red = MaterialOf({0.9f, 0.2f, 0.1f});
    // Near, so each is drawn at full detail: the sphere's and the torus's are the largest.
    const char* shapes[] = {"Sphere", "Torus", "Capsule", "Cylinder", "Cone", "Box"};
    for (int i = 0; i < 6; ++i)
        AddShape(shapes[i], shapes[i], {-2.5f + static_cast<float>(i), 0, 0}, red, {0.8f, 0.8f, 0.8f});
    Bitmap shot = Shoot(480, 480);
    EXPECT_EQ(renderer().stats().drawCalls, 1);
    // The torus lies flat with its hole along y, so the camera meets the front of its ring and not
    // the gap.
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(PixelAt(shot, {-2.5f + static_cast<float>(i), 0, -0.2f}).r, 100) << shapes[i];
}

TEST_F(GlRendererTest, AFrameShownLateIsShownOnceTheNextIsGatheredAndTheLastWhenAsked) {
    DarkCamera();
    AddShape("Box", "Box", {0, 0, 0}, MaterialOf({0.9f, 0.1f, 0.1f}));
    int shown = 0;
    // The callback stands for showing a frame and is run one frame behind. The first Draw leaves
    // its frame waiting, the second shows that one and leaves its own, and ShowDrawn shows what
    // still waits, so the count goes 0, 1, 2 and then stays.
    renderer().ShowLate([&] { ++shown; });
    renderer().Draw();
    EXPECT_EQ(shown, 0) << "nothing was drawn before the first frame";
    renderer().Draw();
    EXPECT_EQ(shown, 1);
    EXPECT_GT(LitPixels(Shoot(32, 32)), 0);
    EXPECT_EQ(shown, 1) << "a picture taken off screen shows nothing";
    renderer().ShowDrawn();
    EXPECT_EQ(shown, 2);
    renderer().ShowDrawn();
    EXPECT_EQ(shown, 2) << "each frame is shown once";
}
