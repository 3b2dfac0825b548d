/*
 * Checks mesh data and the filter that supplies it to a renderer. Small hand-made triangles test
 * normals and validity; the filter tests then cover built-in shapes, a mesh filled by code and a
 * mesh handed in from outside. Built-in round shapes carry simpler versions on a chain of coarse
 * pointers, and the last two tests walk that chain, checking that each step is cheaper yet keeps
 * the outline.
 */
#include "platform/render/MeshFilter.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// One triangle seen from -z, counter-clockwise on screen: its front faces the viewer.
MeshData Triangle() {
    MeshData m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    return m;
}

TEST(MeshData, RecalculatedNormalsFaceTheFront) {
    MeshData m = Triangle();
    uint32_t version = m.version;
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 3u);
    // The right-handed cross product of the edges (1, 0, 0) and (0, 1, 0) is (0, 0, 1); the front
    // here is the opposite side, so the sign depends on the index order.
    for (Vec3 n : m.normals)
        EXPECT_EQ(n, Vec3(0, 0, -1));
    EXPECT_NE(m.version, version);
}

TEST(MeshData, ValidityChecksArrayLengthsAndIndices) {
    MeshData ok = Triangle();
    EXPECT_TRUE(ok.IsValid());
    MeshData shortNormals = Triangle();
    // Each broken mesh differs from the valid one in a single way: one normal for three positions,
    // index 3 where 2 is the last, four indices, which is no whole number of triangles, and a
    // blend shape that moves one vertex out of three.
    shortNormals.normals = {{0, 0, -1}};
    MeshData badIndex = Triangle();
    badIndex.indices[2] = 3;
    MeshData partTriangle = Triangle();
    partTriangle.indices.push_back(0);
    MeshData badShape = Triangle();
    badShape.blendShapes.push_back({"grow", {{0, 1, 0}}, {}});
    for (const MeshData* m : {&shortNormals, &badIndex, &partTriangle, &badShape})
        EXPECT_FALSE(m->IsValid());
}

TEST(MeshFilter, BuiltInShapesAreSharedAndStretchedBySize) {
    World world;
    auto& a = world.CreateObject("A").AddComponent<MeshFilter>();
    auto& b = world.CreateObject("B").AddComponent<MeshFilter>();
    a.mesh.name = b.mesh.name = "Sphere";
    // Equal name and size give the same mesh object, not just equal data; a different size must
    // give another one, or stretching b would stretch a.
    EXPECT_EQ(a.sharedMesh(), b.sharedMesh());
    ASSERT_FALSE(a.sharedMesh()->indices.empty());

    b.size = {2, 4, 2};
    ASSERT_NE(a.sharedMesh(), b.sharedMesh());
    float topA = 0, topB = 0;
    for (Vec3 p : a.sharedMesh()->positions)
        topA = std::max(topA, p.y);
    for (Vec3 p : b.sharedMesh()->positions)
        topB = std::max(topB, p.y);
    EXPECT_NEAR(topB, 4 * topA, 1e-5f);
}

TEST(MeshFilter, CustomMeshIsDrawnAsCodeFillsIt) {
    World world;
    Object& road = world.CreateObject("Road");
    auto& filter = road.AddComponent<MeshFilter>();
    auto& renderer = road.AddComponent<MeshRenderer>();
    MeshData& mesh = filter.customMesh();
    EXPECT_TRUE(filter.isCustom());
    // mesh is a reference, so this fills the filter's own mesh, and the renderer on the same
    // object then finds one triangle there.
    mesh = Triangle();
    mesh.MarkChanged();
    EXPECT_EQ(renderer.sharedMesh()->TriangleCount(), 1u);
    EXPECT_TRUE(renderer.blendWeights().empty());

    auto shared = std::make_shared<MeshData>(Triangle());
    filter.SetMesh(shared);
    EXPECT_EQ(renderer.sharedMesh(), shared);
}

} // namespace

TEST(MeshFilter, RoundShapesCarryACoarseVersionOfTheSameExtent) {
    struct Case {
        const char* shape;
        bool coarse;
    };
    for (Case c : {Case{"Sphere", true}, Case{"Cylinder", true}, Case{"Cone", true}, Case{"Capsule", true},
                   Case{"Torus", true}, Case{"Box", false}, Case{"Plane", false}, Case{"Quad", false}}) {
        SCOPED_TRACE(c.shape);
        auto full = MeshFilter::BuiltIn(c.shape, {2, 3, 2});
        ASSERT_TRUE(full);
        ASSERT_EQ(full->coarse != nullptr, c.coarse);
        if (!c.coarse) continue;
        const MeshData& coarse = *full->coarse;
        EXPECT_TRUE(coarse.IsValid());
        EXPECT_LT(coarse.VertexCount() * 2, full->VertexCount());
        // Stretched by the same size: the same height and width.
        Vec3 fullMax, coarseMax;
        for (Vec3 p : full->positions)
            fullMax = {std::max(fullMax.x, p.x), std::max(fullMax.y, p.y), 0};
        for (Vec3 p : coarse.positions)
            coarseMax = {std::max(coarseMax.x, p.x), std::max(coarseMax.y, p.y), 0};
        EXPECT_NEAR(coarseMax.y, fullMax.y, 1e-4f);
        // A polygon with fewer corners may have none exactly on the x axis, so the width gets 5
        // percent of room.
        EXPECT_NEAR(coarseMax.x, fullMax.x, 0.05f * fullMax.x);
    }
}

namespace {

// Area of the outline the mesh's vertices at its top make, seen from above.
float TopArea(const MeshData& mesh) {
    float top = -1e30f;
    for (Vec3 p : mesh.positions)
        top = std::max(top, p.y);
    std::vector<std::pair<float, Vec3>> rim;
    // A vertex in the middle of the cap has no useful angle and would pull the outline inwards, so
    // points on the axis are left out.
    for (Vec3 p : mesh.positions)
        if (p.y > top - 1e-4f && std::hypot(p.x, p.z) > 1e-4f) rim.push_back({std::atan2(p.z, p.x), p});
    std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    float area = 0;
    for (size_t i = 0; i < rim.size(); ++i) {
        Vec3 a = rim[i].second, b = rim[(i + 1) % rim.size()].second;
        // Shoelace sum; the modulo closes the ring. Corners (1, 0), (0, 1), (-1, 0), (0, -1) add 1
        // each, so 4 * 0.5 = 2. Vertices repeated at one place add nothing.
        area += a.x * b.z - b.x * a.z;
    }
    return std::abs(area) * 0.5f;
}

} // namespace

TEST(MeshFilter, RoundSectionedShapesCarryAFarVersionCoveringAsMuchAsTheCoarseOne) {
    for (const char* shape : {"Cylinder", "Cone", "Sphere", "Capsule", "Torus"}) {
        SCOPED_TRACE(shape);
        auto full = MeshFilter::BuiltIn(shape, {2, 3, 2});
        ASSERT_TRUE(full && full->coarse);
        const MeshData& coarse = *full->coarse;
        bool roundSection = std::string(shape) == "Cylinder" || std::string(shape) == "Cone";
        ASSERT_EQ(coarse.coarse != nullptr, roundSection);
        if (!roundSection) continue;
        const MeshData& far = *coarse.coarse;
        EXPECT_TRUE(far.IsValid());
        EXPECT_LT(far.indices.size(), coarse.indices.size());
        float coarseTop = -1e30f, farTop = -1e30f;
        for (Vec3 p : coarse.positions)
            coarseTop = std::max(coarseTop, p.y);
        for (Vec3 p : far.positions)
            farTop = std::max(farTop, p.y);
        EXPECT_NEAR(farTop, coarseTop, 1e-4f);
        // The cylinder's flat top, or the cone's base seen from below: the same outline area.
        auto flipped = [](const MeshData& m) {
            MeshData out = m;
            for (Vec3& p : out.positions)
                p.y = -p.y;
            return out;
        };
        // The cone's tip lies on the axis, which TopArea skips, so unflipped both areas would be 0
        // and the check would prove nothing. The conditional yields a temporary, a copy for the
        // cylinder, which the reference keeps alive.
        const MeshData& c = std::string(shape) == "Cone" ? flipped(coarse) : coarse;
        const MeshData& f = std::string(shape) == "Cone" ? flipped(far) : far;
        // Fewer corners on the same radius cover less: 12 corners on radius 1 give 3.0, 6 give
        // about 2.6, far outside the 1 percent allowed here.
        EXPECT_NEAR(TopArea(f), TopArea(c), 0.01f * TopArea(c));
    }
}
