// What the renderer leaves out of a frame: things out of view, and the detail a far thing cannot show.
#include "GlRendererTesting.h"

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/render/GlMesh.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/internal/GlBatches.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <string_view>

using namespace Engine;

namespace {

using Engine::Testing::GlRendererTest;
using Engine::Testing::TemporaryContent;

TEST_F(GlRendererTest, AMorphingMeshIsCulledOnlyWhereItsWeightsCannotBringItIntoView) {
    DarkCamera(); // sees x within about 2.9 of the middle at z = 0
    auto mesh = std::make_shared<MeshData>(ProceduralMesh::Quad());
    mesh->blendShapes.push_back({"in", std::vector<Vec3>(mesh->VertexCount(), Vec3{-8, 0, 0}), {}});
    Object& o = world.CreateObject("Swinging");
    o.AddComponent<MeshFilter>().SetMesh(mesh);
    auto& r = o.AddComponent<SkinnedMeshRenderer>();
    r.sharedMaterial = MaterialOf({1, 1, 1}, "Unlit");
    struct Case {
        float x, weight;
        bool shown;
    };
    for (Case c : {Case{8, 100, true}, Case{8, 60, true}, Case{8, 0, false}, Case{20, 50, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << " at " << c.weight);
        o.transform().SetPosition({c.x, 0, 0});
        r.SetBlendShapeWeight(0, c.weight);
        Bitmap shot = Shoot(160, 160);
        EXPECT_EQ(renderer().stats().culled, c.shown ? 0 : 1);
        EXPECT_EQ(LitPixels(shot) > 0, c.shown);
    }
}

TEST_F(GlRendererTest, MeshesOutsideTheViewAreSkipped) {
    DarkCamera();
    auto white = MaterialOf({1, 1, 1}, "Unlit");
    AddShape("Ahead", "Box", {0, 0, 0}, white);
    AddShape("Behind", "Box", {0, 0, -10}, white);
    AddShape("Far aside", "Box", {50, 0, 0}, white);
    AddShape("Edge", "Sphere", {3.4f, 0, 0}, white, {2, 2, 2}); // its centre is out, its side is in
    Bitmap shot = Shoot(100, 100);
    EXPECT_EQ(renderer().stats().culled, 2);
    EXPECT_FALSE(IsDark(PixelAt(shot, {0, 0, -0.5f})));
    EXPECT_FALSE(IsDark(shot.At(99, 50))) << "the sphere reaching in at the right edge";
}

TEST_F(GlRendererTest, ALongMeshIsDrawnOnlyAlongTheStretchesInView) {
    DarkCamera();
    // A strip along z, 480 triangles from 60 behind the middle to 60 ahead of it.
    std::vector<Vec3> points;
    for (int i = 0; i <= 240; ++i)
        points.push_back({0, -1, -60 + 0.5f * static_cast<float>(i)});
    auto strip = std::make_shared<MeshData>();
    ProceduralMesh::Ribbon(*strip, points, Vec3::Up(), 2);
    ASSERT_EQ(strip->indices.size(), 3u * 480);
    Object& o = world.CreateObject("Strip");
    o.AddComponent<MeshFilter>().SetMesh(strip);
    o.AddComponent<MeshRenderer>().sharedMaterial = MaterialOf({1, 1, 1}, "Unlit");
    struct Case {
        float shift;   // along z
        bool allDrawn; // nothing of it behind the camera
    };
    for (Case c : {Case{0, false}, Case{70, true}}) {
        SCOPED_TRACE(c.shift);
        o.transform().SetPosition({0, 0, c.shift});
        Bitmap shot = Shoot(120, 120);
        int triangles = renderer().stats().triangles;
        EXPECT_EQ(triangles == 480, c.allDrawn) << triangles;
        EXPECT_GT(triangles, 0);
        for (float ahead : {15.0f, 40.0f}) // on the strip in both places
            EXPECT_FALSE(IsDark(PixelAt(shot, {0, -1, ahead}))) << ahead;
    }
}

// What Camera::WorldToViewportPoint reports is where the renderer draws, for a camera that is
// turned and raised as a chase camera is; and a small mesh close to the camera is left out.
TEST_F(GlRendererTest, TheReportedProjectionIsWhereThingsAreDrawnAndNearSmallMeshesAreLeftOut) {
    Camera& camera = DarkCamera();
    camera.transform().SetPosition({1, 3, -6});
    camera.transform().SetEulerAngles({14, -8, 0});
    camera.nearCullDistance = 3;
    auto white = MaterialOf({1, 1, 1}, "Unlit");
    const int width = 120, height = 200;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Vec3 points[] = {{0, 0, 1}, {-1.2f, 0.4f, 3}, {1.5f, -0.6f, 0}};
    for (Vec3 p : points)
        AddShape("Mark", "Sphere", p, white, {0.3f, 0.3f, 0.3f});
    Vec3 near = camera.transform().position() + camera.transform().forward() * 2;
    MeshRenderer& close = AddShape("Close", "Box", near, white, {0.5f, 0.5f, 0.5f});
    Bitmap shot = Shoot(width, height);
    for (Vec3 p : points) {
        ViewportPoint v = camera.WorldToViewportPoint(p, aspect);
        ASSERT_TRUE(v.OnScreen(camera.nearClipPlane, camera.farClipPlane));
        int x = static_cast<int>(v.x * width), y = static_cast<int>((1 - v.y) * height);
        EXPECT_FALSE(IsDark(shot.At(x, y))) << p.x << ", " << p.y << ", " << p.z;
        EXPECT_TRUE(IsDark(shot.At(std::min(x + 12, width - 1), y))) << "the mark is small";
    }
    EXPECT_TRUE(IsDark(shot.At(width / 2, height / 2))) << "the box close to the camera is not drawn";
    camera.nearCullDistance = 0;
    Bitmap all = Shoot(width, height);
    EXPECT_FALSE(IsDark(all.At(width / 2, height / 2))) << close.object().name << " shows without the cull";
}

TEST_F(GlRendererTest, AFarRoundShapeDrawsItsCoarseVersionInTheSameColour) {
    DarkCamera();
    auto green = MaterialOf({0.1f, 0.9f, 0.1f}, "Unlit");
    MeshRenderer& ball = AddShape("Ball", "Sphere", {0, 0, 0}, green, {3, 3, 3});
    Bitmap near = Shoot(160, 160);
    int nearTriangles = renderer().stats().triangles;
    EXPECT_GT(PixelAt(near, {0, 0, -1.5f}).g, 200);

    ball.transform().SetPosition({0, 0, 60});
    Bitmap far = Shoot(160, 160);
    EXPECT_LT(renderer().stats().triangles * 2, nearTriangles);
    EXPECT_GT(PixelAt(far, {0, 0, 58.5f}).g, 200);
}

TEST_F(GlRendererTest, ACoinAFewPixelsAcrossDrawsWithFewerTrianglesAndCoversAsMuch) {
    DarkCamera();
    auto gold = MaterialOf({0.9f, 0.8f, 0.1f}, "Unlit");
    MeshRenderer& coin = AddShape("Coin", "Cylinder", {0, 0, 0}, gold, {2, 0.1f, 2});
    coin.transform().SetEulerAngles({90, 0, 0}); // its face to the camera
    // 30 units from the camera it spans about 39 pixels of 480 (the coarse version), 110 units
    // away about 11 (the one after it); the same coin either way, in pixels covered.
    coin.transform().SetPosition({0, 0, 25});
    Bitmap coarse = Shoot(270, 480);
    int coarseTriangles = renderer().stats().triangles;
    coin.transform().SetPosition({0, 0, 105});
    Bitmap far = Shoot(270, 480);
    EXPECT_LT(renderer().stats().triangles, coarseTriangles);
    EXPECT_GT(PixelAt(far, {0, 0, 105}).r, 200);
    // Covered area falls with the square of the distance.
    float expected = static_cast<float>(LitPixels(coarse)) * (30.0f / 110.0f) * (30.0f / 110.0f);
    EXPECT_NEAR(static_cast<float>(LitPixels(far)), expected, 0.25f * expected);
}

} // namespace

TEST(FacingTest, OnlyTrianglesClearlyTurnedAwayFromTheEyeAreLeftOut) {
    std::vector<GlVertex> vertices;
    MeshData box = ProceduralMesh::Box();
    GlMesh::Build(box, {}, vertices);
    struct Case {
        glm::vec3 eye;
        bool reversed;
        int kept;
    };
    // A unit box seen from outside shows one face, or three, and one more when the eye is in line
    // with a face's plane (edge-on, left to GL); wound the other way, its inside shows where the
    // outside did not. Far off, a face turned away by a small angle is still left out.
    for (Case c : {Case{{0, 0, -5}, false, 2}, Case{{3, 4, 5}, false, 6}, Case{{0.5f, 0, -5}, false, 4},
                   Case{{0.4f, 0, -500}, false, 2}, Case{{0, 0, -5}, true, 10}, Case{{0, 0.2f, 0}, false, 0},
                   Case{{0, 0.2f, 0}, true, 12}}) {
        SCOPED_TRACE(testing::Message()
                     << c.eye.x << " " << c.eye.y << " " << c.eye.z << " reversed " << c.reversed);
        internal::Facing facing;
        facing.Build(vertices, box.indices, c.reversed);
        ASSERT_EQ(facing.size(), box.indices.size() / 3);
        int kept = 0;
        for (size_t t = 0; t < facing.size(); ++t)
            kept += facing.Away(t, c.eye, facing.Reach(c.eye)) ? 0 : 1;
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(GlRendererTest, MovingPiecesLeaveOutWhatFacesAwayAndLookAsWhenGlCullsIt) {
    DarkCamera();
    auto& env = world.CreateObject("Environment").AddComponent<SceneEnvironment>();
    env.sunDirection = {0.3f, -0.5f, 1};
    auto gold = MaterialOf({0.9f, 0.7f, 0.2f});
    struct Case {
        const char* shape;
        Vec3 position, euler, scale;
    };
    // Thin coins turned every way, mirrored ones among them, and a box wound inside out.
    const Case cases[] = {{"Cylinder", {-1.8f, 1.2f, 0}, {90, 0, 0}, {1, 0.08f, 1}},
                          {"Cylinder", {0, 1.2f, 0}, {60, 30, 0}, {1, 0.08f, 1}},
                          {"Cylinder", {1.8f, 1.2f, 0}, {0, 0, 80}, {-1, 0.08f, 1}},
                          {"Cylinder", {-1.8f, -0.6f, 0}, {-70, 0, 20}, {1, -0.08f, 1}},
                          {"Box", {0, -0.6f, 0}, {30, 40, 0}, {0.8f, 0.8f, 0.8f}},
                          {"Inside out", {1.8f, -0.6f, 0}, {20, -30, 0}, {0.8f, 0.8f, 0.8f}}};
    for (const Case& c : cases) {
        if (std::string_view(c.shape) == "Inside out") {
            Object& o = world.CreateObject(c.shape);
            MeshData& mesh = o.AddComponent<MeshFilter>().customMesh();
            mesh = ProceduralMesh::Box();
            for (size_t t = 0; t < mesh.indices.size(); t += 3)
                std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
            mesh.MarkChanged();
            o.AddComponent<MeshRenderer>().sharedMaterial = gold;
            o.transform().SetPosition(c.position);
            o.transform().SetLocalScale(c.scale);
            o.transform().SetEulerAngles(c.euler);
        } else {
            AddShape(c.shape, c.shape, c.position, gold, c.scale).transform().SetEulerAngles(c.euler);
        }
    }
    // At first every piece is new, so placed on the CPU each frame; once still, GL draws them
    // whole from a batch and culls what faces away itself.
    Bitmap moving = Shoot(270, 270);
    int movingTriangles = renderer().stats().triangles;
    Bitmap still;
    for (int i = 0; i <= internal::StaticBatches::kStillFrames; ++i)
        still = Shoot(270, 270);
    int stillTriangles = renderer().stats().triangles;
    EXPECT_LT(movingTriangles * 10, stillTriangles * 6);
    ASSERT_EQ(moving.rgba.size(), still.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < moving.rgba.size(); ++i)
        differing += moving.rgba[i] != still.rgba[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    for (const Case& c : cases)
        EXPECT_FALSE(IsDark(PixelAt(moving, c.position)))
            << c.shape << " at " << c.position.x << " " << c.position.y;
}

TEST_F(GlRendererTest, RoundEndsWithoutAPictureDrawWithFewerTrianglesAndTheSamePixels) {
    TemporaryContent content;
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    std::string path = (std::filesystem::temp_directory_path() / "rimeway-white.png").string();
    ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 4, 4, white.data(), 16));
    DarkCamera();
    auto& env = world.CreateObject("Environment").AddComponent<SceneEnvironment>();
    env.sunDirection = {0.3f, -0.5f, 1};
    auto plain = MaterialOf({0.9f, 0.7f, 0.2f});
    auto pictured = MaterialOf({0.9f, 0.7f, 0.2f});
    pictured->texture = "rimeway-white.png";
    struct Case {
        const char* shape;
        float z;    // near, the full version; farther, the coarse one
        float tilt; // about x, so a flat end faces the camera
    };
    for (Case c :
         {Case{"Cylinder", 0, -60}, Case{"Cylinder", 25, -60}, Case{"Cone", 0, 120}, Case{"Cone", 25, 120}}) {
        SCOPED_TRACE(testing::Message() << c.shape << " at " << c.z);
        MeshRenderer& r = AddShape(c.shape, c.shape, {0, 0, c.z}, plain, {2, 0.5f, 2});
        r.transform().SetEulerAngles({c.tilt, 20, 0});
        Bitmap without = Shoot(270, 270);
        int withoutTriangles = renderer().stats().triangles;
        r.sharedMaterial = pictured;
        Bitmap with = Shoot(270, 270);
        EXPECT_LT(withoutTriangles, renderer().stats().triangles);
        EXPECT_GT(LitPixels(with), 0);
        ASSERT_EQ(with.rgba.size(), without.rgba.size());
        int differing = 0;
        for (size_t i = 0; i < with.rgba.size(); ++i)
            differing += std::abs(with.rgba[i] - without.rgba[i]) > 1 ? 1 : 0;
        // Shading across other triangles may round one step the other way, nothing more.
        EXPECT_EQ(differing, 0) << "a white picture over the centred ends looks the same";
        world.Destroy(r.object());
        world.Frame(1.0f / 60);
    }
    std::remove(path.c_str());
}
