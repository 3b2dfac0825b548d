/*
 * Drives the opponent through a whole rig and checks how its controller, collision handler and
 * road work together. Pickups and obstacles enter mostly through real contacts over a few frames,
 * while speed changes, boosts and game over are sent by direct calls or over the bus. A boost runs
 * in a loop: the road tells the controller its spacing, the controller feeds a timer, and the
 * timer running out sends the road back to rest. Most tests run a frame before they start the
 * level, then read state from the parts and from the rig's event log.
 */
#include "OpponentRig.h"

#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

namespace {

using namespace OpponentTesting;

// Counts the coin events that nobody should raise for the opponent.
struct CoinLog {
    int coins = 0;
    // Call this once the rig exists, since it needs the bus. The subscription is made with this
    // object's address, so the log must stay where it is while events are raised.
    void Listen() { Managers::EventManager::Instance().OnCoinPickUp.Subscribe(this, &CoinLog::OnCoin); }
    void OnCoin() { ++coins; }
};

TEST(OpponentController, EverySpeedChangeArmsAndFeedsTheBoostTimer) {
    OpponentRig rig;
    rig.controller->boostIncrement = 0.25f;
    rig.Frames(1);
    EXPECT_FALSE(rig.controller->hasBoost);
    // The target speed is 50 times the spacing: 0.3 gives 15 and 0.37 gives 18.5. The animator
    // runs at 4 times the spacing.
    const std::pair<float, float> cases[] = {{0.3f, 15}, {0.245f, 12.25f}, {0.37f, 18.5f}};
    float timer = 0;
    for (auto [spacing, target] : cases) {
        rig.controller->OnSpeedChange(spacing);
        // No frame runs inside the loop, so nothing is taken off the timer and it simply reads
        // 0.25, 0.5 and 0.75.
        timer += 0.25f;
        EXPECT_TRUE(rig.controller->hasBoost);
        EXPECT_FLOAT_EQ(rig.controller->boostTimer, timer);
        EXPECT_FLOAT_EQ(rig.controller->targetSpeed, target);
        EXPECT_FLOAT_EQ(rig.animator->speed, spacing * 4);
    }
    rig.controller->isOnAir = true; // unlike the player's, it also works in the air
    rig.controller->OnSpeedChange(0.5f);
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 25);
}

TEST(OpponentController, TheRoadsSignalsKeepTheTimerFullSoABoostLastsFiveSeconds) {
    OpponentRig rig;
    rig.controller->boostIncrement = 3; // well above the step length
    rig.Frames(1);
    rig.StartLevel();
    rig.Seconds(0.5f);
    // An increment of 3 would soon pass 5 if nothing held it, so this also checks the timer's
    // ceiling. The tolerance allows for a frame's countdown since the last refill.
    EXPECT_NEAR(rig.controller->boostTimer, 5, 1.5f * kFrame); // full after each step, less a frame between

    Engine::Object& boost = rig.AddPickup("prefabs/track/boost.json");
    rig.Frames(2);
    ASSERT_TRUE(rig.road->boosted());
    EXPECT_FALSE(boost.GetComponent<Engine::Collider>()->enabled()) << "the pickup's own contact ran";
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 18.5f);
    // 4.8 seconds stay inside the five of a full timer; the 0.3 added below makes 5.1 and passes
    // the end.
    rig.Seconds(4.8f);
    EXPECT_TRUE(rig.road->boosted());
    rig.Seconds(0.3f);
    EXPECT_FALSE(rig.road->boosted());
    EXPECT_TRUE(rig.controller->hasBoost) << "the road's reply arms the timer again";
    EXPECT_FLOAT_EQ(rig.visualizer->speed(), 2.94f);
}

TEST(OpponentController, ABoostIncrementOfZeroUndoesABoostWithinAFrame) {
    OpponentRig rig;
    // With nothing added on a speed change the timer stays at zero, so the next frame finds the
    // boost already used up and sends the road back to rest.
    rig.controller->boostIncrement = 0;
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(10);
    // Repeated to show that an undone boost leaves nothing behind that would change the next one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        rig.road->OnSpeedBoost(true);
        EXPECT_EQ(rig.road->spacing(), OpponentRoadHandler::kBoostSpacing);
        rig.Frames(1);
        EXPECT_FALSE(rig.road->boosted()) << attempt;
        EXPECT_EQ(rig.road->spacing(), OpponentRoadHandler::kRestSpacing) << attempt;
        EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 12.25f);
    }
}

TEST(OpponentController, AnObstacleContactKillsItAndLeavesTheObstacleAlone) {
    OpponentRig rig;
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(20);
    // Placed at the racer's own height so that the contact comes from the physics step and not
    // from a direct call.
    Engine::Object& bar = rig.AddObstacle(0, rig.RacerPosition().y, {2, 2, 1});
    rig.Frames(2);
    EXPECT_EQ(rig.log.deaths, 1);
    EXPECT_FALSE(rig.controller->isAlive);
    // The racer's own body stops being simulated while the ragdoll's bodies, checked below, start
    // to be.
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_FALSE(rig.racer->GetComponent<Engine::Collider>()->enabled());
    EXPECT_FALSE(rig.animator->enabled());
    EXPECT_FALSE(rig.beam->isPlaying());
    EXPECT_TRUE(bar.GetComponent<Engine::Collider>()->enabled()) << "the obstacle keeps its collider";
    Engine::Rigidbody* chest =
        rig.skater->transform().GetChild(0)->object().GetComponent<Engine::Rigidbody>();
    EXPECT_FALSE(chest->isKinematic()) << "a ragdoll now";
    EXPECT_GT(chest->velocity().y, 0) << "pushed up and back";
    EXPECT_LT(chest->velocity().z, 0);
    Vec3 where = rig.RacerPosition();
    rig.Frames(30);
    EXPECT_EQ(rig.RacerPosition(), where) << "no snap and no steps once dead";
}

// The physics layer drops the contacts of a collider that a handler switched off earlier in the
// same step, so here the two contacts come in as two trigger entries would.
TEST(OpponentController, TwoObstacleContactsRunTheDeathTwice) {
    OpponentRig rig;
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(20);
    // Both obstacles stand well away from the racer, so that the only contacts are the two calls
    // below.
    Engine::Object& first = rig.AddObstacle(30, 20);
    Engine::Object& second = rig.AddObstacle(40, 20);
    auto* contacts = rig.racer->GetComponent<OpponentCollisionController>();
    contacts->OnTriggerEnter(*first.GetComponent<Engine::Collider>());
    contacts->OnTriggerEnter(*second.GetComponent<Engine::Collider>());
    EXPECT_EQ(rig.log.deaths, 2);
    // The second death must not cancel the delayed switch-off: the root still goes inactive within
    // 2.1 seconds.
    EXPECT_TRUE(Engine::IsInvoking(*rig.road, "TurnOff"));
    rig.Seconds(2.1f);
    EXPECT_FALSE(rig.root->activeSelf());
}

TEST(OpponentController, FreezesWhereItIsOnThePlayersGameOver) {
    OpponentRig rig;
    Engine::Object& end = rig.world.CreateObject("End");
    end.transform().SetPosition({0, 0, 400});
    rig.Frames(1);
    // The end point has to be known before the level starts, because progress is measured towards
    // it.
    rig.bus().ONOnSetEndPoint(end);
    rig.Frames(1);
    rig.StartLevel();
    rig.Seconds(1);
    ASSERT_FALSE(rig.log.progress.empty());
    // Progress reports carry a racer number, 1 for the opponent, and begin at zero.
    EXPECT_EQ(rig.log.progress.front(), (std::pair<int, float>{1, 0.0f}));
    EXPECT_GT(rig.log.progress.back().second, 0.01f);
    // Remembered rather than assumed, because the freeze should leave trails and beam as they
    // were, on or off.
    bool trails = rig.leftTrail->enabled(), beam = rig.beam->isPlaying();

    rig.bus().ONOnGameOver();
    EXPECT_TRUE(rig.controller->isOnEndingSequence);
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_EQ(rig.controller->speed, 0);
    EXPECT_FALSE(rig.animator->GetBool("isMoving"));
    // Counted after the event, so any report sent while frozen would show up as a larger size.
    size_t reports = rig.log.progress.size();
    Vec3 where = rig.RacerPosition();
    rig.Seconds(1);
    EXPECT_EQ(rig.RacerPosition(), where);
    EXPECT_EQ(rig.log.progress.size(), reports);
    EXPECT_EQ(rig.leftTrail->enabled(), trails);
    EXPECT_EQ(rig.beam->isPlaying(), beam);
    EXPECT_TRUE(rig.controller->isAlive);
}

TEST(OpponentController, TakeOffTurnsTrailsAndBeamOffAndTheLandingBringsThemBack) {
    OpponentRig rig;
    rig.Frames(1);
    rig.StartLevel();
    rig.Seconds(0.5f);
    EXPECT_FALSE(rig.controller->isOnAir);
    EXPECT_TRUE(rig.beam->isPlaying());
    EXPECT_TRUE(rig.animator->GetBool("isMoving"));
    // The trail needs points at this moment, or the later check for zero would prove nothing.
    ASSERT_GT(rig.leftTrail->positionCount(), 0);

    Vec3 p = rig.RacerPosition();
    // Only the height changes, so the racer is still above its road and can fall back onto it.
    rig.racer->transform().SetPosition({p.x, p.y + 6, p.z});
    rig.Frames(2);
    EXPECT_TRUE(rig.controller->isOnAir);
    EXPECT_TRUE(rig.animator->GetBool("isJumping"));
    EXPECT_FALSE(rig.beam->isPlaying());
    for (Engine::TrailRenderer* trail : {rig.leftTrail, rig.rightTrail}) {
        EXPECT_FALSE(trail->enabled());
        // Being switched off is not enough: the points must be gone too, so that the trail starts
        // anew after the landing.
        EXPECT_EQ(trail->positionCount(), 0);
    }
    rig.Seconds(2); // it falls back onto its road
    EXPECT_FALSE(rig.controller->isOnAir);
    EXPECT_FALSE(rig.animator->GetBool("isJumping"));
    EXPECT_TRUE(rig.beam->isPlaying());
    EXPECT_TRUE(rig.leftTrail->enabled());
    EXPECT_TRUE(rig.rightTrail->enabled());
}

TEST(OpponentCollisionController, ACoinVanishesForNobodyAndTheEndPointGivesTheOpponentTheWin) {
    OpponentRig rig;
    CoinLog coins;
    coins.Listen();
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(10);
    Engine::Object& coin = rig.AddPickup("prefabs/track/coin.json");
    rig.Frames(2);
    EXPECT_FALSE(coin.GetComponent<Engine::Collider>()->enabled());
    // The coin's picture sits on its first child, so hiding it is a separate step from switching
    // off the collider on the root.
    EXPECT_FALSE(coin.transform().GetChild(0)->object().GetComponent<Engine::Renderer>()->enabled());
    EXPECT_EQ(coins.coins, 0);
    EXPECT_FALSE(rig.road->boosted());

    // The win is raised by the contact, and the end point's collider goes off with it; the count
    // is read again a second later to catch a repeat.
    Engine::Object& end = rig.AddPickup("prefabs/track/end_point.json");
    rig.Frames(2);
    EXPECT_EQ(rig.log.opponentWins, 1);
    EXPECT_FALSE(end.GetComponent<Engine::Collider>()->enabled());
    float z = rig.RacerPosition().z;
    rig.Seconds(1);
    // At the rest speed of 12.25 a second covers more than 10 units, so a racer that slowed to a
    // halt would fail.
    EXPECT_GT(rig.RacerPosition().z, z + 10) << "it races on after its win";
    EXPECT_TRUE(rig.road->growing());
    EXPECT_EQ(rig.log.opponentWins, 1);
}

} // namespace
