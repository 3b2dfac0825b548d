#include "platform/spline/RoadRibbon.h"

#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/spline/SplinePath.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

class RoadRibbonTest : public ::testing::Test {
protected:
    // The game's layout: the path on the road object, the ribbon on a child of it.
    void Make(float thickness, int points = 5) {
        Object& road = world.CreateObject("Road");
        road.transform().SetPosition({0, 1, 0});
        path = &road.AddComponent<SplinePath>();
        std::vector<SplinePoint> ps(static_cast<size_t>(points));
        for (int i = 0; i < points; ++i)
            ps[static_cast<size_t>(i)].position = {0, 2 + 0.5f * (i % 2), 2.0f * i};
        path->SetPointsWorld(ps);
        path->Rebuild();
        Object& surface = world.CreateObject("Surface", &road.transform());
        surface.transform().SetLocalPosition({1, 0, -3});
        surface.transform().SetLocalEulerAngles({0, 20, 0});
        ribbon = &surface.AddComponent<RoadRibbon>();
        ribbon->thickness = thickness;
        ribbon->Refresh();
    }
    Vec3 WorldVertex(size_t i) const {
        return ribbon->transform().TransformPoint(ribbon->mesh().positions[i]);
    }
    Vec3 WorldNormal(size_t i) const {
        return ribbon->transform().TransformDirection(ribbon->mesh().normals[i]);
    }

    World world;
    SplinePath* path = nullptr;
    RoadRibbon* ribbon = nullptr;
};

TEST_F(RoadRibbonTest, TopSurfaceSpansTheWidthAcrossThePathWithUpNormals) {
    Make(0);
    const MeshData& mesh = ribbon->mesh();
    size_t rows = 4 * 2 + 1; // four segments, two slices each
    ASSERT_EQ(mesh.VertexCount(), 2 * rows);
    EXPECT_EQ(mesh.TriangleCount(), 2 * (rows - 1));
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(ribbon->surfaceVertexCount(), mesh.VertexCount());
    for (size_t r = 0; r < rows; ++r) {
        Vec3 left = WorldVertex(2 * r), right = WorldVertex(2 * r + 1);
        SplineSample centre = path->Project((left + right) * 0.5f);
        EXPECT_NEAR(Vec3::Distance((left + right) * 0.5f, centre.position), 0, 1e-4f) << r;
        EXPECT_NEAR(Vec3::Distance(left, right), ribbon->width, 1e-4f) << r;
        EXPECT_NEAR(Vec3::Dot(right - left, centre.tangent), 0, 1e-4f) << r;
        EXPECT_GT((right - left).x, 0) << r; // right is +x on a road running along +z
        EXPECT_GT(WorldNormal(2 * r).y, 0.9f) << r;
        EXPECT_NEAR(Vec3::Dot(WorldNormal(2 * r), centre.tangent), 0, 1e-4f) << r;
    }
    EXPECT_NEAR(mesh.uvs[2 * (rows - 1)].y, path->Length() / ribbon->uvLength, 1e-4f);
}

TEST_F(RoadRibbonTest, EveryTriangleFacesTheWayItsNormalsPoint) {
    for (float thickness : {0.0f, 0.5f}) {
        Make(thickness);
        const MeshData& mesh = ribbon->mesh();
        ASSERT_TRUE(mesh.IsValid());
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            // Left-handed, counter-clockwise from the front: (c - a) x (b - a) points out.
            Vec3 face =
                Vec3::Cross(mesh.positions[c] - mesh.positions[a], mesh.positions[b] - mesh.positions[a]);
            for (uint32_t v : {a, b, c})
                EXPECT_GT(Vec3::Dot(face.Normalized(), mesh.normals[v]), 0.5f)
                    << "thickness " << thickness << " triangle " << i / 3;
        }
    }
}

TEST_F(RoadRibbonTest, SlabHangsThicknessBelowTheSurfaceAndKeepsTheSurfaceFirst) {
    Make(0.5f);
    const MeshData& mesh = ribbon->mesh();
    size_t rows = 9;
    EXPECT_EQ(ribbon->surfaceVertexCount(), 2 * rows);
    EXPECT_EQ(ribbon->surfaceIndexCount(), 6 * (rows - 1));
    // Top, underside, two sides, two caps.
    EXPECT_EQ(mesh.TriangleCount(), 4 * 2 * (rows - 1) + 4);
    for (size_t r = 0; r < rows; ++r) {
        Vec3 top = WorldVertex(2 * r), bottom = WorldVertex(2 * rows + 2 * r);
        EXPECT_NEAR(Vec3::Distance(top, bottom), 0.5f, 1e-4f) << r;
        EXPECT_NEAR(Vec3::Dot((top - bottom).Normalized(), WorldNormal(2 * r)), 1, 1e-4f) << r;
    }
    for (size_t i = 0; i < ribbon->surfaceIndexCount(); ++i)
        EXPECT_LT(mesh.indices[i], ribbon->surfaceVertexCount());
}

TEST_F(RoadRibbonTest, FollowsEveryRebuildOfItsPathWhileEnabled) {
    Make(0.5f);
    uint32_t version = ribbon->mesh().version;
    path->SetPointWorld(4, {0, 4, 12});
    path->Rebuild();
    EXPECT_GT(ribbon->mesh().version, version);
    size_t frontRight = 2 * 8 + 1;
    EXPECT_NEAR(WorldVertex(frontRight).y, 4, 1e-4f);

    ribbon->SetEnabled(false);
    version = ribbon->mesh().version;
    path->SetPointWorld(4, {0, 6, 12});
    path->Rebuild();
    EXPECT_EQ(ribbon->mesh().version, version);
    ribbon->SetEnabled(true); // catches up at once
    EXPECT_NEAR(WorldVertex(frontRight).y, 6, 1e-4f);

    path->SetPointCount(7); // a longer path: more rows, same layout
    path->SetPointWorld(6, {0, 2, 20});
    path->Rebuild();
    EXPECT_EQ(ribbon->surfaceVertexCount(), 2u * (6 * 2 + 1));
    EXPECT_TRUE(ribbon->mesh().IsValid());
}

TEST_F(RoadRibbonTest, RowsCarriedOverAsTheWindowMovesOnAreTheOnesAFreshRefreshLays) {
    // The game's placement: points and offsets whose world round trip is exact, so the path
    // carries its segments over. With a window every face is carried; without one only the top
    // surface the collider takes, and the rest is laid when the mesh is read. A climb straight up
    // leaves rows without a heading across of their own, which borrow the side of the row before.
    struct Case {
        const char* name;
        bool window;
        int climbFrom; // the steps from here on add points straight above the last, for three steps
    };
    for (const Case& c : {Case{"window", true, 99}, Case{"headless", false, 99},
                          Case{"window, climbing", true, 2}, Case{"headless, climbing", false, 2}}) {
        SCOPED_TRACE(c.name);
        bool window = c.window;
        World w;
        w.SetHasWindow(window);
        Object& road = w.CreateObject("Road");
        road.transform().SetPosition({-7, 0, -20});
        auto& p = road.AddComponent<SplinePath>();
        std::vector<SplinePoint> points(10);
        for (size_t i = 0; i < points.size(); ++i)
            points[i].position = {0, 0.5f * static_cast<float>(i % 2), 1.5f * static_cast<float>(i)};
        p.SetPointsWorld(points);
        p.Rebuild();
        auto& r = w.CreateObject("Surface", &road.transform()).AddComponent<RoadRibbon>();
        r.thickness = 0.4f;
        for (int step = 0; step < 14; ++step) {
            p.GetPointsWorld(points);
            for (size_t i = 0; i + 1 < points.size(); ++i)
                points[i].position = points[i + 1].position;
            bool climbs = step >= c.climbFrom && step < c.climbFrom + 3;
            points.back().position += climbs ? Vec3{0, 1, 0} : Vec3{0, step % 2 ? 0.75f : -0.5f, 1.5f};
            p.SetPointsWorld(points);
            p.Rebuild();
            ASSERT_TRUE(p.Carried(1));
            std::vector<Vec3> surface = r.meshCollider()->vertices();
            MeshData carried = r.mesh();
            r.Refresh(); // the same rebuild again: nothing to carry from, every row laid afresh
            const MeshData& fresh = r.mesh();
            ASSERT_EQ(carried.VertexCount(), fresh.VertexCount());
            ASSERT_EQ(surface.size(), r.surfaceVertexCount());
            for (size_t i = 0; i < surface.size(); ++i)
                EXPECT_EQ(surface[i], fresh.positions[i]) << step << " surface vertex " << i;
            for (size_t i = 0; i < fresh.VertexCount(); ++i) {
                EXPECT_EQ(carried.positions[i], fresh.positions[i]) << step << " vertex " << i;
                EXPECT_EQ(carried.normals[i], fresh.normals[i]) << step << " normal " << i;
                EXPECT_EQ(carried.uvs[i].y, fresh.uvs[i].y) << step << " uv " << i;
            }
        }
    }
}

TEST_F(RoadRibbonTest, AMeshReadAfterRefreshesWithoutAWindowIsTheOneAWindowedRefreshLays) {
    Make(0.4f);
    MeshData headless = ribbon->mesh();
    world.SetHasWindow(true);
    ribbon->Refresh();
    const MeshData& drawn = ribbon->mesh();
    ASSERT_EQ(headless.VertexCount(), drawn.VertexCount());
    for (size_t i = 0; i < drawn.VertexCount(); ++i) {
        EXPECT_EQ(headless.positions[i], drawn.positions[i]) << i;
        EXPECT_EQ(headless.normals[i], drawn.normals[i]) << i;
        EXPECT_EQ(headless.uvs[i].x, drawn.uvs[i].x) << i;
        EXPECT_EQ(headless.uvs[i].y, drawn.uvs[i].y) << i;
    }
    // Disabled, it keeps the mesh of the last rebuild it followed.
    world.SetHasWindow(false);
    path->SetPointWorld(4, {0, 5, 12});
    path->Rebuild();
    ribbon->SetEnabled(false);
    path->SetPointWorld(4, {0, 9, 12});
    path->Rebuild();
    size_t frontRight = 2 * 8 + 1;
    EXPECT_NEAR(WorldVertex(frontRight).y, 5, 1e-4f);
}

TEST_F(RoadRibbonTest, FindsThePathOfItsParentAndBuildsIt) {
    Object& road = world.CreateObject("Road");
    auto& p = road.AddComponent<SplinePath>();
    Object& surface = world.CreateObject("Surface", &road.transform());
    // Created before any point exists: an empty mesh, then the first rebuild fills it.
    auto& r = surface.AddComponent<RoadRibbon>();
    EXPECT_EQ(r.mesh().VertexCount(), 0u);
    p.SetPointsWorld({{{0, 0, 0}, {}, {}}, {{0, 0, 3}, {}, {}}});
    p.Rebuild();
    EXPECT_EQ(r.path.Get(), &p);
    EXPECT_EQ(r.mesh().VertexCount(), 8u * 3 + 8);
}

} // namespace
