#include "PhysicsFixture.h"

#include "platform/physics/LayerMask.h"

#include <algorithm>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, TriggerEntryIsReportedOncePerEntryToBothObjects) {
    Object& coin = Make("coin", {0, 0, 5});
    Ball(coin, 0.5f, true);
    auto& coinLog = coin.AddComponent<ContactLog>();
    Object& racer = Make("racer", {});
    Box(racer, {1, 1, 1});
    Body(racer, false, false).SetVelocity({0, 0, 10}); // through the coin in 0.1 s, out again in 0.2 s
    auto& racerLog = racer.AddComponent<ContactLog>();

    Step(50);
    EXPECT_GT(racer.transform().position().z, 9.0f);
    EXPECT_EQ(racerLog.triggers, (std::vector<std::string>{"coin"}));
    EXPECT_EQ(coinLog.triggers, (std::vector<std::string>{"racer"}));
    EXPECT_TRUE(racerLog.collisions.empty());

    // Brought back in front of it, the racer passes again: a second entry.
    racer.transform().SetPosition({0, 0, 0});
    Step(50);
    EXPECT_EQ(racerLog.triggers.size(), 2u);
    EXPECT_EQ(coinLog.triggers.size(), 2u);
}

// A trigger pair that neither side listens to is not made at all, so a listener that joins inside
// the trigger hears of it as an entry at its first step.
TEST_F(ContactTest, AListenerThatJoinsInsideATriggerHearsOfItAtItsFirstStep) {
    Object& coin = Make("coin", {0, 0, 0});
    Ball(coin, 0.5f, true);
    Object& racer = Make("racer", {0, 0, 0});
    Box(racer, {1, 1, 1});
    Body(racer, false, false);
    Step(3); // overlapping from the start, with nothing on either side to tell

    auto& racerLog = racer.AddComponent<ContactLog>();
    Step(1);
    EXPECT_EQ(racerLog.triggers, (std::vector<std::string>{"coin"}));
    Step(3); // still inside: entered once
    EXPECT_EQ(racerLog.triggers.size(), 1u);
}

TEST_F(ContactTest, DisabledCollidersReportNothingUntilEnabledAgain) {
    Object& switchedOff = Make("switched off", {0, 0, 5});
    auto& offCollider = Ball(switchedOff, 0.5f, true);
    auto& offLog = switchedOff.AddComponent<ContactLog>();
    offCollider.SetEnabled(false);
    Object& inactive = Make("inactive", {0, 0, 8});
    Ball(inactive, 0.5f, true);
    inactive.SetActive(false);
    Object& racer = Make("racer", {});
    Box(racer, {1, 1, 1});
    Body(racer, true);
    auto& racerLog = racer.AddComponent<ContactLog>();

    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast({0, 5, 5}, Vec3::Down(), 10, LayerMask::All(), hit, true));
    for (float z : {5.0f, 8.0f}) {
        racer.transform().SetPosition({0, 0, z});
        Step(3);
    }
    EXPECT_TRUE(racerLog.triggers.empty());
    EXPECT_TRUE(offLog.triggers.empty());

    // Switched on around the racer, it reports the racer it finds inside.
    racer.transform().SetPosition({0, 0, 5});
    offCollider.SetEnabled(true);
    Step();
    EXPECT_EQ(racerLog.triggers, (std::vector<std::string>{"switched off"}));
    EXPECT_EQ(offLog.triggers, (std::vector<std::string>{"racer"}));
}

TEST_F(ContactTest, AChildColliderReportsToItsOwnObjectAndToItsBodys) {
    Object& coin = Make("coin", {0, 0, 5});
    Ball(coin, 0.5f, true);
    auto& coinLog = coin.AddComponent<ContactLog>();
    Object& racer = Make("racer", {});
    Body(racer, true);
    auto& racerLog = racer.AddComponent<ContactLog>();
    Object& skate = Make("skate", {0, -0.5f, 0}, 0, &racer);
    Box(skate, {0.2f, 0.2f, 1});
    auto& skateLog = skate.AddComponent<ContactLog>();

    Step();
    racer.transform().SetPosition({0, 0.5f, 5});
    Step();
    EXPECT_EQ(racerLog.triggers, (std::vector<std::string>{"coin"}));
    EXPECT_EQ(skateLog.triggers, (std::vector<std::string>{"coin"}));
    EXPECT_EQ(coinLog.triggers, (std::vector<std::string>{"skate"}));
}

// Like a pickup: it takes itself out of play on its first contact.
struct SwitchesItselfOff : Component {
    int contacts = 0;
    void OnTriggerEnter(Collider&) override {
        ++contacts;
        object().GetComponent<Collider>()->SetEnabled(false);
    }
};

TEST_F(ContactTest, AColliderSwitchedOffByAHandlerReportsNoMoreInThatStep) {
    Object& coin = Make("coin", {0, 0, 5});
    Ball(coin, 1, true);
    auto& pickup = coin.AddComponent<SwitchesItselfOff>();
    Object& racer = Make("racer", {});
    Body(racer, true);
    auto& racerLog = racer.AddComponent<ContactLog>();
    for (float x : {-0.3f, 0.3f}) // two skates that reach the coin in the same step
        Box(Make("skate", {x, 0, 0}, 0, &racer), {0.2f, 0.2f, 1});

    Step();
    racer.transform().SetPosition({0, 0, 5});
    Step(3);
    EXPECT_EQ(pickup.contacts, 1);
    EXPECT_EQ(racerLog.triggers.size(), 1u);
}

TEST_F(ContactTest, CollisionEntryReportsTheOtherSideOnceWhileTheyRest) {
    Object& ground = Make("ground", {0, -0.5f, 0});
    auto& groundBox = Box(ground, {10, 1, 10});
    auto& groundLog = ground.AddComponent<ContactLog>();
    Object& ball = Make("ball", {0, 2, 0});
    auto& ballCollider = Ball(ball, 0.5f);
    auto& body = Body(ball);
    auto& ballLog = ball.AddComponent<ContactLog>();

    Step(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    const Collision& landed = ballLog.collisions[0];
    EXPECT_EQ(landed.collider, &groundBox);
    EXPECT_EQ(landed.rigidbody, nullptr);
    EXPECT_LT(landed.relativeVelocity.y, -4.0f); // about 5.4 after a 1.5 unit fall
    ASSERT_GE(landed.contactCount, 1);
    EXPECT_NEAR(landed.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(landed.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_EQ(landed.contacts[0].thisCollider, &ballCollider);

    ASSERT_EQ(groundLog.collisions.size(), 1u);
    const Collision& hitBy = groundLog.collisions[0];
    EXPECT_EQ(hitBy.collider, &ballCollider);
    EXPECT_EQ(hitBy.rigidbody, &body);
    EXPECT_GT(hitBy.relativeVelocity.y, 4.0f);
    EXPECT_NEAR(hitBy.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_TRUE(ballLog.triggers.empty());
}

TEST_F(ContactTest, LayersTheMatrixKeepsApartNeitherTouchNorTrigger) {
    constexpr int kGround = 9, kGhost = 8, kSolid = 10;
    Object& ground = Make("ground", {0, -0.5f, 0}, kGround);
    Box(ground, {20, 1, 20});
    Object& gate = Make("gate", {0, 2, 0}, kGround);
    Box(gate, {20, 0.2f, 20}, true);
    auto& gateLog = gate.AddComponent<ContactLog>();
    Object& ghost = Make("ghost", {-2, 0.5f, 0}, kGhost);
    Ball(ghost, 0.5f);
    Body(ghost);
    Object& solid = Make("solid", {2, 0.5f, 0}, kSolid);
    Ball(solid, 0.5f);
    Body(solid);

    Step(20); // both rest on the ground, below the gate
    physics.IgnoreLayerCollision(kGhost, kGround);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(kGround, kGhost));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(kSolid, kGround));
    Step(60);
    EXPECT_LT(ghost.transform().position().y, -1.0f);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.02f);

    // Thrown up through the gate, only the ball the matrix lets meet it is sensed.
    for (Object* o : {&ghost, &solid}) {
        o->transform().SetPosition({o->transform().position().x, 0.5f, 0});
        o->GetComponent<Rigidbody>()->SetVelocity({0, 6, 0});
    }
    Step(10);
    EXPECT_EQ(gateLog.triggers, (std::vector<std::string>{"solid"}));
}

// A skater and the bones of its ragdoll, triggers until it falls, form one rig: the skater passes
// through its own bones at every step and hears nothing of them, while either side still hears
// every trigger of the rest of the scene, the bones' listeners as well.
TEST_F(ContactTest, ARigSensesNoneOfItsOwnTriggersButAllOthers) {
    Object& skater = Make("skater", {});
    Box(skater, {1, 2, 1});
    Body(skater, false, false).SetVelocity({0, 0, 10});
    auto& skaterLog = skater.AddComponent<ContactLog>();
    Object& hips = Make("hips", {0, 0.3f, 0}, 0, &skater);
    Body(hips, true);
    Ball(hips, 0.3f, true);
    Object& arm = Make("arm", {1, 0, 0}, 0, &hips);
    Body(arm, true);
    Ball(arm, 0.2f, true);
    auto& armLog = arm.AddComponent<ContactLog>();
    Object& coin = Make("coin", {0.5f, 0, 5}); // on the way of the skater, its hips and its arm
    Ball(coin, 0.5f, true);
    auto& coinLog = coin.AddComponent<ContactLog>();
    Object& rival = Make("rival", {1.2f, 0.3f, 3}); // on the arm's way only
    Box(rival, {0.5f, 0.5f, 0.5f});
    Body(rival, false, false);
    auto& rivalLog = rival.AddComponent<ContactLog>();

    Step(50);
    EXPECT_GT(skater.transform().position().z, 5.0f);
    EXPECT_EQ(skaterLog.triggers, (std::vector<std::string>{"coin"}));
    EXPECT_EQ(armLog.triggers, (std::vector<std::string>{"rival", "coin"}));
    std::sort(coinLog.triggers.begin(), coinLog.triggers.end());
    EXPECT_EQ(coinLog.triggers, (std::vector<std::string>{"arm", "hips", "skater"}));
    EXPECT_EQ(rivalLog.triggers, (std::vector<std::string>{"arm"}));
}

// The scene's pools of contacts hold a few races' worth; a pile bigger than that still touches,
// its further contacts taken from the heap.
TEST_F(ContactTest, MoreContactsThanThePoolsHoldAllRest) {
    Object& ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {100, 1, 100});
    std::vector<Object*> balls;
    for (int i = 0; i < 300; ++i) {
        Object& ball =
            Make("ball", {static_cast<float>(i % 20) * 2 - 19, 0.6f, static_cast<float>(i / 20) * 2 - 15});
        Ball(ball, 0.5f);
        Body(ball);
        balls.push_back(&ball);
    }
    Step(50);
    for (Object* ball : balls)
        EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

} // namespace
