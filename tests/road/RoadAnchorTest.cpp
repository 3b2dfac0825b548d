#include "road/RoadAnchor.h"
#include "platform/core/World.h"
#include "platform/spline/SplinePath.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A straight road rising half a unit per unit of z, from z 0 to z 10, with a racer above it.
class AnchorScene {
public:
    AnchorScene() {
        Engine::Object& road = world.CreateObject("Road");
        path = &road.AddComponent<Engine::SplinePath>();
        path->SetPointCount(11);
        for (int i = 0; i <= 10; ++i)
            path->SetPoint(i, {{2, 1 + 0.5f * static_cast<float>(i), static_cast<float>(i)}, {}, {}});
        path->Rebuild();
        racer = &world.CreateObject("Racer", &road.transform());
        anchor = &world.CreateObject("Anchor", &road.transform());
        anchor->AddComponent<RoadAnchor>().racer = racer->weak();
    }

    Vec3 AnchorUnder(Vec3 racerPosition) {
        racer->transform().SetPosition(racerPosition);
        world.Frame(0.02f);
        return anchor->transform().position();
    }

    Engine::World world;
    Engine::SplinePath* path = nullptr;
    Engine::Object* racer = nullptr;
    Engine::Object* anchor = nullptr;
};

TEST(RoadAnchor, SitsOnTheRoadSurfaceAtTheRacersZ) {
    AnchorScene scene;
    for (float z : {0.0f, 1.3f, 4.75f, 9.9f, 10.0f}) {
        Vec3 at = scene.AnchorUnder({-3, 12, z});
        EXPECT_EQ(at.z, z);
        EXPECT_NEAR(at.x, 2, 1e-4f) << "z " << z;
        EXPECT_NEAR(at.y, 1 + 0.5f * z, 1e-3f) << "z " << z;
    }
}

TEST(RoadAnchor, PastEitherEndKeepsTheRacersZAtThatEndsHeight) {
    AnchorScene scene;
    EXPECT_EQ(scene.AnchorUnder({0, 3, -4}), (Vec3{2, 1, -4}));
    EXPECT_EQ(scene.AnchorUnder({0, 3, 14}), (Vec3{2, 6, 14}));
}

TEST(RoadAnchor, TellsWhetherTheRacerIsOverTheRoad) {
    AnchorScene scene;
    const RoadAnchor& anchor = *scene.anchor->GetComponent<RoadAnchor>();
    const std::pair<float, bool> cases[] = {{-0.5f, false}, {0, true}, {5, true}, {10, true}, {10.5f, false}};
    for (auto [z, over] : cases) {
        scene.AnchorUnder({0, -8, z}); // under the road or above it, only z counts
        EXPECT_EQ(anchor.isOverRoad(), over) << "z " << z;
    }
}

TEST(RoadAnchor, FollowsTheRoadAsItsPointsMove) {
    AnchorScene scene;
    scene.AnchorUnder({0, 3, 5});
    for (int i = 0; i <= 10; ++i)
        scene.path->SetPointWorld(i, {2, 4, static_cast<float>(i)});
    scene.path->Rebuild();
    EXPECT_NEAR(scene.AnchorUnder({0, 3, 5}).y, 4, 1e-4f);
}

} // namespace
