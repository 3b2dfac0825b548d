/*
 * Checks the generated meshes by their geometry alone, with no window or renderer. A parameterised
 * test runs every named shape through the same checks of size, normals, texture coordinates and
 * winding; separate tests cover unknown names, ribbons, faceting and the flat ends of cylinders
 * and cones. Winding is judged throughout by one cross product, whose direction gives a triangle's
 * front and whose length gives its area.
 */
#include "platform/render/ProceduralMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Engine::MeshData;
using Engine::ProceduralMesh;

namespace {

// Counter-clockwise seen from the front, in a left-handed world.
Vec3 FrontOf(Vec3 a, Vec3 b, Vec3 c) {
    // The order of the operands sets the sign. With a at the origin, b at (1, 0, 0) and c at (0,
    // 1, 0) the result is (0, 0, -1), towards a viewer looking along +z. Its length is twice the
    // triangle's area, which other checks rely on.
    return Vec3::Cross(c - a, b - a);
}

struct Bounds {
    // The box starts inside out, so the first point sets both corners. A mesh without positions
    // would leave it that way.
    Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};

Bounds BoundsOf(const MeshData& mesh) {
    Bounds b;
    for (Vec3 p : mesh.positions) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

struct ShapeCase {
    std::string name;
    Vec3 size;   // extent along x, y, z
    bool closed; // every normal points away from the centre
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsWellFormedFrontFacingAndOfTheUsualSize) {
    const ShapeCase& shape = GetParam();
    MeshData mesh;
    EXPECT_TRUE(ProceduralMesh::Has(shape.name));
    ASSERT_TRUE(ProceduralMesh::ByName(shape.name, mesh));
    ASSERT_TRUE(mesh.IsValid());
    ASSERT_GT(mesh.TriangleCount(), 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());

    Bounds b = BoundsOf(mesh);
    EXPECT_NEAR(b.max.x - b.min.x, shape.size.x, 1e-3f);
    EXPECT_NEAR(b.max.y - b.min.y, shape.size.y, 1e-3f);
    EXPECT_NEAR(b.max.z - b.min.z, shape.size.z, 1e-3f);
    Vec3 centre = (b.min + b.max) * 0.5f;
    EXPECT_NEAR(centre.Length(), 0.0f, 1e-3f);

    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        EXPECT_NEAR(mesh.normals[i].Length(), 1.0f, 1e-3f) << "vertex " << i;
        EXPECT_TRUE(mesh.uvs[i].x >= 0 && mesh.uvs[i].x <= 1 && mesh.uvs[i].y >= 0 && mesh.uvs[i].y <= 1);
        // Positions serve as directions from the centre, which works because the shape was just
        // found to be centred on the origin. A vertex at the centre itself has no such direction
        // and is passed over. The torus is not marked closed, since the inner side of its ring
        // faces the hole.
        if (shape.closed && mesh.positions[i].SqrLength() > 1e-6f) {
            EXPECT_GE(Vec3::Dot(mesh.normals[i], mesh.positions[i]), 0.0f) << "vertex " << i;
        }
    }
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b2 = mesh.indices[t + 1], c = mesh.indices[t + 2];
        Vec3 front = FrontOf(mesh.positions[a], mesh.positions[b2], mesh.positions[c]);
        ASSERT_GT(front.Length(), 1e-7f) << "triangle " << t / 3 << " has no area";
        // The sum is left unnormalised because only the sign of the dot product matters.
        Vec3 shading = mesh.normals[a] + mesh.normals[b2] + mesh.normals[c];
        EXPECT_GT(Vec3::Dot(front, shading), 0.0f) << shape.name << " triangle " << t / 3 << " faces inwards";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    testing::Values(ShapeCase{"Box", {1, 1, 1}, true}, ShapeCase{"Sphere", {1, 1, 1}, true},
                    ShapeCase{"Cylinder", {1, 2, 1}, true}, ShapeCase{"Cone", {1, 1, 1}, true},
                    ShapeCase{"Capsule", {1, 2, 1}, true}, ShapeCase{"Torus", {1.3f, 0.3f, 1.3f}, false},
                    ShapeCase{"Plane", {10, 0, 10}, false}, ShapeCase{"Quad", {1, 1, 0}, false}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(ProceduralMeshTest, UnknownNameIsRefused) {
    MeshData mesh;
    EXPECT_FALSE(ProceduralMesh::ByName("Teapot", mesh));
    EXPECT_FALSE(ProceduralMesh::Has("Teapot"));
    // Names are matched by case: "Box" is known, "box" is not.
    EXPECT_FALSE(ProceduralMesh::Has("box"));
}

TEST(ProceduralMeshTest, PlaneFacesUpAndQuadFacesMinusZ) {
    for (Vec3 n : ProceduralMesh::Plane().normals)
        EXPECT_EQ(n, Vec3::Up());
    for (Vec3 n : ProceduralMesh::Quad().normals)
        EXPECT_EQ(n, (Vec3{0, 0, -1}));
}

TEST(ProceduralMeshTest, RibbonFollowsItsPointsFacingUpWithLengthInV) {
    MeshData ribbon;
    ProceduralMesh::Ribbon(ribbon, {{0, 0, 0}, {0, 0, 2}, {0, 0, 5}}, Vec3::Up(), 2.0f, 0.5f);
    ASSERT_TRUE(ribbon.IsValid());
    // Each of the three points gives a left and a right vertex, so 6, and each of the two
    // stretches between them gives two triangles, so 4. A width of 2 puts the first pair at x = -1
    // and x = 1.
    ASSERT_EQ(ribbon.VertexCount(), 6u);
    EXPECT_EQ(ribbon.TriangleCount(), 4u);
    EXPECT_EQ(ribbon.positions[0], (Vec3{-1, 0, 0}));
    EXPECT_EQ(ribbon.positions[1], (Vec3{1, 0, 0}));
    EXPECT_FLOAT_EQ(ribbon.uvs[4].y, 10.0f); // 5 units at 0.5 a texture repeat
    for (size_t t = 0; t < ribbon.indices.size(); t += 3) {
        Vec3 front = FrontOf(ribbon.positions[ribbon.indices[t]], ribbon.positions[ribbon.indices[t + 1]],
                             ribbon.positions[ribbon.indices[t + 2]]);
        EXPECT_GT(front.y, 0.0f);
    }

    // Building a shorter ribbon into the same mesh must reuse its storage, hence the equal
    // capacity, and must still change the version, by which a new shape can be told from the old.
    uint32_t version = ribbon.version;
    size_t capacity = ribbon.positions.capacity();
    ProceduralMesh::Ribbon(ribbon, {{0, 0, 0}, {0, 0, 1}}, Vec3::Up(), 1.0f);
    EXPECT_EQ(ribbon.VertexCount(), 4u);
    EXPECT_EQ(ribbon.positions.capacity(), capacity);
    EXPECT_NE(ribbon.version, version);

    // A single point has no stretch to span, so the mesh ends with no triangles rather than
    // keeping those of the previous ribbon.
    ProceduralMesh::Ribbon(ribbon, {{0, 0, 0}}, Vec3::Up(), 1.0f);
    EXPECT_EQ(ribbon.TriangleCount(), 0u);
}

TEST(ProceduralMeshTest, FacetedGivesEachTriangleItsFaceNormalAndKeepsBlendShapes) {
    MeshData smooth = ProceduralMesh::Sphere(0.5f, 8, 6);
    // Faceting multiplies the vertices, so the offsets, one for each vertex, have to be multiplied
    // with them.
    smooth.blendShapes.push_back({"grow", std::vector<Vec3>(smooth.VertexCount(), Vec3{0, 1, 0}), {}});
    MeshData flat = ProceduralMesh::Faceted(smooth);
    ASSERT_TRUE(flat.IsValid());
    EXPECT_EQ(flat.VertexCount(), smooth.TriangleCount() * 3);
    ASSERT_EQ(flat.blendShapes.size(), 1u);
    EXPECT_EQ(flat.blendShapes[0].positionDeltas.size(), flat.VertexCount());
    for (size_t t = 0; t < flat.indices.size(); t += 3) {
        // Vertices are read at t directly, not through the indices, which relies on each triangle
        // owning three consecutive vertices.
        Vec3 face = FrontOf(flat.positions[t], flat.positions[t + 1], flat.positions[t + 2]).Normalized();
        EXPECT_NEAR(Vec3::Dot(face, flat.normals[t]), 1.0f, 1e-4f);
        EXPECT_EQ(flat.normals[t], flat.normals[t + 2]);
    }
}

} // namespace

namespace {

// Area of the triangles whose fronts face `side`.
float AreaFacing(const MeshData& mesh, Vec3 side) {
    float area = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        Vec3 front = FrontOf(mesh.positions[mesh.indices[t]], mesh.positions[mesh.indices[t + 1]],
                             mesh.positions[mesh.indices[t + 2]]);
        // The limit of 0.999 admits fronts within about 2.6 degrees of the side, which leaves out
        // the slanted flank of a cone.
        if (Vec3::Dot(front.Normalized(), side) > 0.999f) area += 0.5f * front.Length();
    }
    return area;
}

} // namespace

TEST(ProceduralMeshTest, FlatEndsCoverTheirPolygonExactlyAsFansOrAboutTheirCentre) {
    struct Case {
        const char* shape;
        int sides;
        bool fan; // otherwise each end keeps its centre, for textures ringed about it
        size_t triangles, vertices;
        bool top; // a flat top as well as a flat bottom
    };
    // A fan covers an end of n sides with n - 2 triangles, a centre needs n. A cylinder of 6 has
    // 12 on its flank, so 12 + 4 + 4 = 20 as fans and 12 + 6 + 6 = 24 with centres; a cone has 6 +
    // 4 = 10 or 6 + 6 = 12.
    for (Case c : {Case{"Cylinder", 6, true, 20, 28, true}, Case{"Cylinder", 24, true, 92, 100, true},
                   Case{"Cone", 6, true, 10, 21, false}, Case{"Cone", 10, true, 18, 33, false},
                   Case{"Cylinder", 6, false, 24, 42, true}, Case{"Cone", 6, false, 12, 28, false}}) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.sides));
        bool cylinder = std::string(c.shape) == "Cylinder";
        MeshData mesh = cylinder ? ProceduralMesh::Cylinder(0.5f, 2.0f, c.sides, c.fan)
                                 : ProceduralMesh::Cone(0.5f, 1.0f, c.sides, c.fan);
        ASSERT_TRUE(mesh.IsValid());
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
        EXPECT_EQ(mesh.VertexCount(), c.vertices);
        float n = static_cast<float>(c.sides);
        // The area of a regular polygon in a circle of radius 0.5, whose square is the 0.25; six
        // sides give about 0.65. Overlapping triangles would exceed it and a gap would fall short.
        float polygon = 0.5f * n * 0.25f * std::sin(2 * 3.14159265f / n);
        EXPECT_NEAR(AreaFacing(mesh, {0, -1, 0}), polygon, 1e-4f);
        EXPECT_NEAR(AreaFacing(mesh, {0, 1, 0}), c.top ? polygon : 0.0f, 1e-4f);
    }
}
