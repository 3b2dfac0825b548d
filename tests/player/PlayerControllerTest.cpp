/*
 * Tests the player's whole race through PlayerRig: speed, take-off and landing, lean, the anchor's
 * hold, boosts, progress and the lead, and the ways a run can end. Most tests run at least one
 * frame first, because the controller's start happens there, and then raise events on the shared
 * EventManager. Results are read from the controller's fields, the physics bodies and the rig's
 * event log. While the anchor holds the player, a test that wants to place it freely must raise
 * the win first.
 */
#include "PlayerRig.h"

#include "platform/sequence/Invoker.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::World;
using Managers::EventManager;
using namespace PlayerTesting;

namespace {

constexpr float kDegrees = 180 / 3.14159265f;

// Returns radians. Rounding can push the dot product of two unit vectors just past 1, where acos
// gives NaN, so it is clamped first.
float AngleBetween(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(Vec3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f));
}

TEST(PlayerController, TargetSpeedIsFiftyTimesTheSpacing) {
    World world;
    PlayerRig rig(world, {});
    rig.Frames(1);
    const std::pair<float, float> cases[] = {{0.25f, 12.5f}, {0.2f, 10}, {0.6f, 30}, {0.375f, 18.75f}};
    for (auto [spacing, target] : cases) {
        EventManager::Instance().ONOnSpeedChange(spacing);
        EXPECT_FLOAT_EQ(rig.controller->targetSpeed, target) << spacing;
    }
}

TEST(PlayerController, SpeedEasesTowardsTheTargetWithoutOvershootAndDrivesTheBody) {
    World world;
    // Starting from rest makes the easing visible; the rig's default speed of 12.5 is already the
    // target set below.
    PlayerRig rig(world, {.speed = 0});
    rig.Frames(1);
    EventManager::Instance().OnONLevelStart();
    EventManager::Instance().ONOnSpeedChange(0.25f);
    rig.Seconds(1);
    float afterOne = rig.controller->speed;
    EXPECT_GT(afterOne, 5.0f);
    EXPECT_LT(afterOne, 12.5f); // a smoothing time of 1 s takes several to match
    EXPECT_FLOAT_EQ(rig.body->velocity().z, afterOne);
    // Ten seconds, checked at each frame so that even a brief overshoot fails.
    for (int i = 0; i < 600; ++i) {
        rig.Frames(1);
        ASSERT_LE(rig.controller->speed, 12.5f);
    }
    EXPECT_NEAR(rig.controller->speed, 12.5f, 0.01f);
}

TEST(PlayerController, ASignalWhileAirborneIsIgnoredAndTheLandingRestoresTheBeam) {
    World world;
    // Without a road there is nothing under the skater, so the first frames count as a take-off.
    PlayerRig rig(world, {.road = false});
    rig.Frames(1);
    EventManager::Instance().OnONLevelStart();
    rig.Frames(1);
    EXPECT_TRUE(rig.controller->isOnAir);
    EXPECT_EQ(rig.log.jumps, 1);
    EXPECT_TRUE(rig.animator->GetBool("isJumping"));
    EXPECT_FALSE(rig.beam->isPlaying());

    EventManager::Instance().ONOnSpeedChange(0.6f);
    // A spacing of 0.6 would give 30. The target keeps its earlier 12.5 because the skater is in
    // the air, and the same signal takes effect after the landing below.
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 12.5f);

    Engine::Object& road = world.CreateObject("Road");
    road.layer = kRoadLayer;
    // The slab is 0.5 thick, so its top lies at 0.45 + 0.25 = 0.7, which is 0.8 under the player's
    // start height of 1.5.
    road.transform().SetPosition({0, 0.45f, 0});
    road.AddComponent<Engine::BoxCollider>().SetSize({4, 0.5f, 400});
    // Two frames cover 0.033 s, enough for at least one physics step of 0.02 s with the road in
    // place.
    rig.Frames(2);
    EXPECT_FALSE(rig.controller->isOnAir);
    EXPECT_EQ(rig.log.jumps, 1);
    EXPECT_EQ(rig.log.lands, 1);
    EXPECT_FALSE(rig.animator->GetBool("isJumping"));
    EXPECT_TRUE(rig.beam->isPlaying());
    EventManager::Instance().ONOnSpeedChange(0.6f);
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 30);
}

TEST(PlayerController, OnTheRoadTheSkaterLeansToItsSurfaceAndInTheAirPitchesForward) {
    World world;
    PlayerRig rig(world, {});
    rig.road->transform().SetPosition({0, 0.45f, 0});
    rig.road->transform().SetEulerAngles({-20, 0, 0}); // uphill
    // The slab's own up direction is the surface normal that the lean should reach.
    Vec3 normal = rig.road->transform().up();
    rig.Frames(1);
    EventManager::Instance().OnONLevelStart();
    float before = AngleBetween(rig.skater->transform().up(), normal);
    rig.Frames(1); // one frame of 1/60 s runs no more than one physics step
    float turned = before - AngleBetween(rig.skater->transform().up(), normal);
    EXPECT_GT(turned, 0.0f);
    // The lean may turn by at most 2 radians a second, or 0.04 in one step of 0.02 s, plus a
    // little for rounding. The slope of 20 degrees is 0.349 radians, so it cannot be reached in a
    // single step.
    EXPECT_LE(turned, 2 * 0.02f + 1e-4f);
    rig.Seconds(1);
    EXPECT_LT(AngleBetween(rig.skater->transform().up(), normal) * kDegrees, 0.5f);

    world.Destroy(*rig.road);
    rig.Seconds(5);
    EXPECT_TRUE(rig.controller->isOnAir);
    Vec3 nose = rig.skater->transform().forward();
    EXPECT_LT(Quat::Angle(rig.skater->transform().rotation(), Quat::Euler(25, 0, 0)), 0.5f);
    // Forward is +z and up is +y, so a pitch of +25 puts nose.y near -sin 25, about -0.42. This
    // check pins the sign of the tilt.
    EXPECT_LT(nose.y, 0.0f); // nose down
}

TEST(PlayerController, TheAnchorHoldsXAndZAndAFloorOfPointEightUntilTheEndingRun) {
    World world;
    PlayerRig rig(world, {});
    rig.Frames(1);
    rig.anchor->transform().SetPosition({0.5f, 2, 3});
    struct Case {
        float y, expected;
    };
    // With the anchor at height 2 the floor is 2 + 0.8 = 2.8, so 1 is raised to it. A height of 10
    // lies inside the range and stays, and 150 is cut to the upper limit of 100.
    for (Case c : {Case{1, 2.8f}, Case{10, 10}, Case{150, 100}}) {
        rig.player->transform().SetPosition({-4, c.y, 9});
        rig.Frames(1);
        Vec3 p = rig.player->transform().position();
        EXPECT_FLOAT_EQ(p.x, 0.5f) << c.y;
        EXPECT_FLOAT_EQ(p.y, c.expected) << c.y;
        EXPECT_FLOAT_EQ(p.z, 3) << c.y;
    }
    // The level never starts in this test and the rig's gravity is off, so a position that stays
    // exactly where it was put shows that the anchor has let go.
    EventManager::Instance().ONOnWinCondition();
    rig.player->transform().SetPosition({-4, 1, 9});
    rig.Frames(1);
    EXPECT_EQ(rig.player->transform().position(), (Vec3{-4, 1, 9}));
}

TEST(PlayerController, PlayerAndEndingCameraAreAnnouncedOnceATenthOfASecondAfterStart) {
    World world;
    PlayerRig rig(world, {});
    // Only five frames follow the start, 5/60 = 0.083 s, which is still short of the tenth of a
    // second.
    rig.Frames(6); // the start ran in the first frame
    EXPECT_TRUE(rig.log.playerTransforms.empty());
    EXPECT_TRUE(rig.log.playerCameras.empty());
    // Half a second more is long enough to show a second announcement if one were made.
    rig.Frames(30);
    ASSERT_EQ(rig.log.playerTransforms.size(), 1u);
    EXPECT_EQ(rig.log.playerTransforms[0], rig.player);
    ASSERT_EQ(rig.log.playerCameras.size(), 1u);
    EXPECT_EQ(rig.log.playerCameras[0], rig.endingCam);
}

TEST(PlayerController, ABoostPickupAddsItsIncrementUpToFiveSecondsAndEndsOnce) {
    World world;
    PlayerRig rig(world, {.boostIncrement = 3});
    rig.Frames(1);
    EventManager::Instance().ONOnSpeedBoost(true);
    EXPECT_FLOAT_EQ(rig.controller->boostTimer, 3);
    EXPECT_TRUE(rig.boost->isPlaying());
    EXPECT_TRUE(rig.shine->isPlaying());
    // Half a second passes, so 3 - 0.5 leaves 2.5. The next pickup brings that to 5.5, above the
    // limit of 5.
    rig.Frames(30);
    EXPECT_NEAR(rig.controller->boostTimer, 2.5f, 1e-4f);
    EventManager::Instance().ONOnSpeedBoost(true);
    rig.Frames(1);
    EXPECT_FLOAT_EQ(rig.controller->boostTimer, 5); // not 5.5 - 1/60
    // This leaves about 0.1 s on the timer, so the boost is still on here and ends within the next
    // 0.2 s.
    rig.Seconds(4.9f);
    EXPECT_TRUE(rig.controller->hasBoost);
    rig.Seconds(0.2f);
    // The two true entries are this test's own pickups, which the log hears on the same bus. Only
    // the false comes from the player when the timer runs out.
    EXPECT_EQ(rig.log.boosts, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(rig.controller->hasBoost);
    EXPECT_FALSE(rig.boost->isPlaying());
    EXPECT_TRUE(rig.shine->isPlaying()); // the shine is never stopped
    EXPECT_EQ(rig.controller->boostTimer, 0);
    rig.Seconds(1);
    EXPECT_EQ(rig.log.boosts.size(), 3u);
}

TEST(PlayerController, ProgressStartsAtZeroAtTheAnnouncementAndFallsAgainPastTheEnd) {
    World world;
    PlayerRig rig(world, {});
    Engine::Object& end = world.CreateObject("EndPoint");
    end.transform().SetPosition({0, 0, 20});
    rig.Frames(3);
    EXPECT_TRUE(rig.log.progress.empty()); // no end point known yet
    EventManager::Instance().ONOnSetEndPoint(end);
    rig.Frames(1);
    ASSERT_FALSE(rig.log.progress.empty());
    EXPECT_EQ(rig.log.progress.back(), (std::pair<int, float>{0, 0.0f}));

    // Without this the anchor would pull the player back to its own z before the progress could be
    // measured.
    EventManager::Instance().ONOnWinCondition(); // the anchor lets go
    // The track is 20 long, so progress is 1 - |20 - z| / 20: 15 and 25 both give 0.75, and 30
    // gives 0.5. Height does not count, as the player at 1.5 still reports a full 1 at z 20.
    const std::pair<float, float> cases[] = {{15, 0.75f}, {20, 1}, {25, 0.75f}, {30, 0.5f}};
    for (auto [z, progress] : cases) {
        rig.player->transform().SetPosition({0, 1.5f, z});
        rig.Frames(1);
        EXPECT_NEAR(rig.log.progress.back().second, progress, 1e-5f) << z;
    }
    world.Destroy(end);
    rig.Frames(1);
    // The count is taken one frame after the end point is destroyed, and from then on no report
    // may be added.
    size_t reported = rig.log.progress.size();
    rig.Frames(2);
    EXPECT_EQ(rig.log.progress.size(), reported);
}

TEST(PlayerController, TheOpponentLeadsOnlyWhenStrictlyAhead) {
    World world;
    PlayerRig rig(world, {});
    Engine::Object& end = world.CreateObject("EndPoint");
    end.transform().SetPosition({0, 0, 40});
    rig.Frames(1);
    EventManager::Instance().ONOnSetEndPoint(end);
    rig.anchor->transform().SetPosition({0, 0.7f, 10});
    rig.Frames(2); // the snap moves the player after the frame's report: progress 0.25
    EventManager& bus = EventManager::Instance();
    // The player stands at 10 of 40, or 0.25. An equal 0.25 leaves the player in the lead, 0.2501
    // takes the lead away and 0.1 gives it back.
    bus.ONOnSetProgress(1, 0.25f);
    bus.ONOnSetProgress(1, 0.2501f);
    bus.ONOnSetProgress(1, 0.1f);
    bus.ONOnSetProgress(0, 0.9f); // the player's own report is not compared
    EXPECT_EQ(rig.log.leads, (std::vector<bool>{true, false, true}));
    // After the win no more comparisons are made, so the opponent's 0.9 adds no entry.
    bus.ONOnWinCondition();
    bus.ONOnSetProgress(1, 0.9f);
    EXPECT_EQ(rig.log.leads.size(), 3u);
}

TEST(PlayerController, AFallEndsTheRaceOnceAndASecondGameOverDoesNothing) {
    World world;
    PlayerRig rig(world, {});
    rig.Frames(1);
    EventManager& bus = EventManager::Instance();
    bus.OnONLevelStart();
    rig.Frames(3);
    bus.ONOnGameOver();
    EXPECT_FALSE(rig.controller->isAlive);
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_FALSE(rig.collider->enabled());
    EXPECT_FALSE(rig.animator->enabled());
    EXPECT_FALSE(rig.beam->isPlaying());
    EXPECT_FALSE(rig.chestBody->isKinematic()); // pushed as a ragdoll
    // The push is an impulse of 320 upwards, and the rig's chest has a mass of 1, so it shows as
    // the same number in velocity.
    EXPECT_FLOAT_EQ(rig.chestBody->velocity().y, 320);
    EXPECT_TRUE(Engine::IsInvoking(*rig.controller, "GameOver"));

    world.random().Seed(99); // a second push would draw again and throw the chest anew
    bus.ONOnGameOver();
    bus.ONOnOpponentWin();
    EXPECT_FLOAT_EQ(rig.chestBody->velocity().y, 320);
    // Nothing is reported after 0.4 s and one loss after 0.6 s, which brackets the delay of the
    // pending GameOver call.
    rig.Seconds(0.4f);
    EXPECT_TRUE(rig.log.levelEnds.empty());
    rig.Seconds(0.2f);
    EXPECT_EQ(rig.log.levelEnds, std::vector<bool>{false});
    rig.Seconds(1);
    EXPECT_EQ(rig.log.levelEnds.size(), 1u);
}

TEST(PlayerController, TheOpponentsWinFreezesTheSkaterWithoutAPush) {
    World world;
    PlayerRig rig(world, {});
    Engine::Object& end = world.CreateObject("EndPoint");
    end.transform().SetPosition({0, 0, 40});
    rig.Frames(1);
    EventManager& bus = EventManager::Instance();
    bus.ONOnSetEndPoint(end);
    bus.OnONLevelStart();
    rig.Frames(5);
    bus.ONOnOpponentWin();
    EXPECT_FALSE(rig.controller->isAlive);
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_FALSE(rig.collider->enabled());
    EXPECT_FALSE(rig.animator->enabled());
    EXPECT_TRUE(rig.chestBody->isKinematic());
    EXPECT_TRUE(rig.chest->GetComponent<Engine::SphereCollider>()->isTrigger());

    // Positions and the report count are taken before the late game over, so the second of frames
    // that follows must leave them all unchanged.
    Vec3 player = rig.player->transform().position();
    Vec3 chest = rig.chest->transform().position();
    size_t reports = rig.log.progress.size();
    bus.ONOnGameOver(); // already out: no push
    rig.Seconds(1);
    EXPECT_TRUE(rig.chestBody->isKinematic());
    EXPECT_EQ(rig.player->transform().position(), player);
    EXPECT_EQ(rig.chest->transform().position(), chest);
    EXPECT_EQ(rig.log.progress.size(), reports);
    EXPECT_EQ(rig.log.levelEnds, std::vector<bool>{false});
    // The opponent races on and is still compared with the frozen progress.
    bus.ONOnSetProgress(1, 0.5f);
    // The anchor kept the player at the start line, so the opponent's 0.5 is ahead and the lead is
    // false.
    EXPECT_EQ(rig.log.leads, std::vector<bool>{false});
}

TEST(PlayerController, TheMultiplierWallLaunchesTheRagdollAtThreeTimesTheVelocity) {
    World world;
    PlayerRig rig(world, {});
    rig.Frames(1);
    EventManager& bus = EventManager::Instance();
    bus.OnONLevelStart();
    rig.Frames(2);
    bus.ONOnWinCondition();
    rig.Frames(1);
    // Read before the hit, because the hit makes this body kinematic.
    Vec3 v = rig.body->velocity();
    // Guards the comparison below: with no speed, three times the velocity would be zero and prove
    // nothing.
    ASSERT_GT(v.z, 10.0f);
    bus.ONOnMultiplierHit();
    // Hitting the wall belongs to a won run, so the player stays alive and the hit itself raises
    // no level end.
    EXPECT_TRUE(rig.controller->isAlive);
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_FALSE(rig.collider->enabled());
    EXPECT_FALSE(rig.animator->enabled());
    EXPECT_FALSE(rig.headBody->isKinematic());
    Vec3 launched = rig.chestBody->velocity();
    EXPECT_NEAR(launched.x, v.x * 3, 1e-3f);
    EXPECT_NEAR(launched.y, v.y * 3, 1e-3f);
    EXPECT_NEAR(launched.z, v.z * 3, 1e-3f);
    EXPECT_TRUE(rig.log.levelEnds.empty());
}

} // namespace
