#include "PlayerRig.h"

#include "platform/spline/RoadRibbon.h"
#include "platform/spline/SplinePath.h"
#include "road/RoadAnchor.h"

#include <gtest/gtest.h>

using Engine::World;
using Managers::EventManager;
using namespace PlayerTesting;

namespace {

constexpr float kSurface = 0.7f; // height of the road under the rig's start

// The rig on a real road: a flat path from z -20 to `front`, its one-sided ribbon on the road
// layer, and the anchor riding it. The racer falls under gravity, as in a level.
class EndingRun {
public:
    explicit EndingRun(float front) : rig(world, {.road = false}) {
        Engine::Object& holder = rig.player->transform().parent()->object();
        path = &holder.AddComponent<Engine::SplinePath>();
        Engine::Object& surface = rig.Make("Surface", holder, {});
        surface.transform().SetSiblingIndex(0); // the anchor stays the holder's last child
        Engine::RoadRibbon& ribbon = surface.AddComponent<Engine::RoadRibbon>();
        ribbon.width = 3;
        ribbon.colliderLayer = kRoadLayer;
        int count = static_cast<int>((front + 20) / 10) + 1;
        path->SetPointCount(count);
        for (int i = 0; i < count; ++i)
            path->SetPoint(i, {{0, kSurface, -20 + 10 * static_cast<float>(i)}, {}, {}});
        path->Rebuild();
        rig.anchor->AddComponent<RoadAnchor>().racer = rig.player->weak();
        rig.body->SetUseGravity(true);
        rig.Frames(1);
        EventManager::Instance().OnONLevelStart();
        rig.Seconds(0.5f);
    }

    // The win lets go of a body still carrying the fall that the anchor's hold hid.
    void WinFalling(float fallSpeed) {
        EventManager::Instance().ONOnWinCondition();
        Vec3 v = rig.body->velocity();
        rig.body->SetVelocity({v.x, -fallSpeed, v.z});
    }

    World world;
    PlayerRig rig;
    Engine::SplinePath* path = nullptr;
};

TEST(EndingRun, ARacerLetGoWithAHiddenFallStaysOnItsRoadAndRunsOn) {
    EndingRun run(200);
    float z = run.rig.player->transform().position().z;
    run.WinFalling(40); // 0.8 units a step: through the road's surface in one
    for (int i = 0; i < 120; ++i) {
        run.rig.Frames(1);
        ASSERT_GT(run.rig.player->transform().position().y, kSurface) << "frame " << i;
    }
    Vec3 p = run.rig.player->transform().position();
    EXPECT_GT(p.z - z, 20.0f);               // two seconds at about 12.5
    EXPECT_NEAR(p.y, kSurface + 0.6f, 0.2f); // riding the surface, half the capsule above it
}

TEST(EndingRun, PastTheRoadsFrontTheRacerFallsFreely) {
    EndingRun run(10);
    run.WinFalling(0);
    run.rig.Seconds(2);
    Vec3 p = run.rig.player->transform().position();
    EXPECT_GT(p.z, 10 + 10.0f);
    EXPECT_LT(p.y, kSurface - 5); // off the end nothing holds it up
}

} // namespace
