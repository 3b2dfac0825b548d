#include "road/RoadAnchor.h"
#include "platform/core/World.h"
#include "platform/spline/SplinePath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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

// From frame to frame the anchor is where a fresh search puts it, bit for bit: while neither the
// road nor the racer moves, the same surface; whichever moves, the new one; and moved by hand, it
// is put back.
TEST(RoadAnchor, EachFrameIsWhereAFreshSearchOfTheLastRebuildPutsIt) {
    AnchorScene scene;
    struct Step {
        float z;
        bool bend;  // the road's points move and it rebuilds before the frame
        bool nudge; // the anchor is moved by hand before the frame
    };
    const Step steps[] = {{3.3f, false, false}, {3.3f, false, false}, {3.3f, true, false},
                          {3.3f, false, true},  {0.0f, false, false}, {0.0f, false, true},
                          {6.1f, true, false},  {6.2f, false, false}};
    float lift = 0;
    for (const Step& step : steps) {
        if (step.bend) {
            lift += 0.7f;
            for (int i = 0; i <= 10; ++i)
                scene.path->SetPointWorld(
                    i, {2 - lift, 1 + lift * static_cast<float>(i % 3), static_cast<float>(i)});
            scene.path->Rebuild();
        }
        if (step.nudge) scene.anchor->transform().SetPosition({9, 9, 9});
        Vec3 at = scene.AnchorUnder({0, 3, step.z});
        float z = scene.racer->transform().position().z;
        Vec3 fresh = RoadAnchor::SurfaceAt(*scene.path, z);
        EXPECT_EQ(std::bit_cast<uint32_t>(at.x), std::bit_cast<uint32_t>(fresh.x)) << "z " << step.z;
        EXPECT_EQ(std::bit_cast<uint32_t>(at.y), std::bit_cast<uint32_t>(fresh.y)) << "z " << step.z;
        EXPECT_EQ(std::bit_cast<uint32_t>(at.z), std::bit_cast<uint32_t>(z)) << "z " << step.z;
    }
}

} // namespace
