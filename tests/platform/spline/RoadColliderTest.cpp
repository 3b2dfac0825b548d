#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/spline/RoadRibbon.h"
#include "platform/spline/SplineComponents.h"
#include "platform/spline/SplinePath.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

constexpr int kRoadLayer = 8;

// Grows the road the way the game does each physics step: every point takes the place of the one
// in front, the front moves ahead and up, and the path is rebuilt at once.
struct Grower : Component {
    SplinePath* path = nullptr;
    std::vector<SplinePoint> points;
    void FixedUpdate() override {
        path->GetPointsWorld(points);
        for (size_t i = 0; i + 1 < points.size(); ++i)
            points[i].position = points[i + 1].position;
        points.back().position += Vec3{0, 0.1f, 0.5f};
        path->SetPointsWorld(points);
        path->Rebuild();
    }
};

// The racer's ground ray, later in the same step: just behind the front, on ground that did not
// exist before this step's rebuild.
struct Prober : Component {
    SplinePath* path = nullptr;
    std::vector<RaycastHit> hits;
    std::vector<Vec3> origins;
    void FixedUpdate() override {
        Vec3 origin = path->GetPointWorld(path->pointCount() - 1) + Vec3{0.5f, 3, -0.3f};
        RaycastHit hit;
        if (!world().System<PhysicsWorld>().Raycast(origin, Vec3::Down(), 10, LayerMask::Of(kRoadLayer), hit))
            hit.collider = nullptr;
        hits.push_back(hit);
        origins.push_back(origin);
    }
};

// The height of the path's centre line where it crosses `z`; the road runs along +z.
float PathHeightAt(const SplinePath& path, float z) {
    float lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        float mid = (lo + hi) / 2;
        (path.Sample(mid).position.z < z ? lo : hi) = mid;
    }
    return path.Sample(lo).position.y;
}

class RoadColliderTest : public ::testing::Test {
protected:
    // The game's layout, from content: the path on the road, the ribbon on its child.
    void SetUp() override {
        RegisterSplineComponents(ComponentRegistry::Instance());
        Json points = Json::array();
        for (int i = 0; i < 20; ++i)
            points.push_back({{"position", {0, 2, 0.5 * i}}});
        Json scene = {{"objects",
                       {{{"name", "Road"},
                         {"position", {0, 1, 0}},
                         {"components", {{{"type", "SplinePath"}, {"points", points}}}},
                         {"children",
                          {{{"name", "Surface"},
                            {"components",
                             {{{"type", "RoadRibbon"}, {"width", 4}, {"colliderLayer", kRoadLayer}}}}}}}}}}};
        std::string error;
        ASSERT_TRUE(SceneLoader::BuildSceneJson(world, scene, "road.json", error)) << error;
        path = world.Find("Road")->GetComponent<SplinePath>();
        ribbon = world.Find("Road/Surface")->GetComponent<RoadRibbon>();
        ASSERT_TRUE(path && ribbon && ribbon->meshCollider());
    }
    bool Down(Vec3 origin, RaycastHit& hit, uint32_t mask = LayerMask::Of(kRoadLayer)) {
        return world.System<PhysicsWorld>().Raycast(origin, Vec3::Down(), 10, mask, hit);
    }

    World world;
    SplinePath* path = nullptr;
    RoadRibbon* ribbon = nullptr;
};

TEST_F(RoadColliderTest, GroundRayHitsTheTopOfTheRibbonOnItsLayerOnly) {
    EXPECT_EQ(ribbon->object().layer, kRoadLayer);
    struct Probe {
        float x, z;
        bool hits;
    };
    // The road is 4 wide about x = 0 and runs from z = 0 to 9.5 at height 3.
    for (Probe p : {Probe{0, 3, true}, Probe{1.9f, 0.2f, true}, Probe{-1.5f, 9.3f, true},
                    Probe{2.2f, 5, false}, Probe{0, 10, false}}) {
        RaycastHit hit;
        ASSERT_EQ(Down({p.x, 6, p.z}, hit), p.hits) << p.x << ", " << p.z;
        if (!p.hits) continue;
        EXPECT_NEAR(hit.point.y, 3, 1e-4f);
        EXPECT_GT(hit.normal.y, 0.99f);
        EXPECT_EQ(hit.collider, ribbon->meshCollider());
    }
    RaycastHit hit;
    EXPECT_FALSE(Down({0, 6, 3}, hit, LayerMask::Of(0)));
}

TEST_F(RoadColliderTest, RebuiltColliderIsWhereTheGroundRayHitsIt) {
    auto& grower = world.CreateObject("Grower").AddComponent<Grower>();
    grower.path = path;
    auto& prober = world.CreateObject("Prober").AddComponent<Prober>();
    prober.path = path;
    for (int frame = 0; frame < 30; ++frame)
        world.Frame(0.02f);
    ASSERT_EQ(prober.hits.size(), 30u);
    for (size_t step = 0; step < prober.hits.size(); ++step) {
        const RaycastHit& hit = prober.hits[step];
        ASSERT_NE(hit.collider, nullptr) << "step " << step;
        // The ray lands on the ramp at the height the path had in that step: the last 0.3 of a
        // front rising 0.1 per 0.5, so 0.06 below the front (0.1 per step further up each time).
        float front = prober.origins[step].y - 3;
        EXPECT_NEAR(hit.point.y, front - 0.06f, 0.01f) << "step " << step;
    }
    // And exactly on the final path's surface.
    Vec3 last = prober.origins.back();
    EXPECT_NEAR(prober.hits.back().point.y, PathHeightAt(*path, last.z), 2e-3f);
    // The tail has moved on 15 units: the ground it left is gone.
    RaycastHit hit;
    EXPECT_FALSE(Down({0, 6, 3}, hit));
    EXPECT_TRUE(Down({0, 6, 16}, hit));
}

} // namespace
