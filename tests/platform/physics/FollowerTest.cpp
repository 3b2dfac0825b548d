#include "PhysicsFixture.h"

#include "platform/physics/internal/PhysicsScene.h"

#include <array>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

using FollowerTest = PhysicsTest;

// A trigger riding on a body, listening to nothing, waits outside the broadphase while no listener
// is near; it is back in time for the step its shape first overlaps one, however fast it comes.
TEST_F(FollowerTest, ARidingTriggerIsSensedTheStepItFirstOverlapsAListener) {
    struct Case {
        const char* name;
        float stride;     // metres a step
        bool bodyListens; // the listener is a body's solid collider, else a static trigger
        int enterStep;    // the first step whose pose puts the ball's front past z = 9.5
    };
    const Case cases[] = {{"slow, a static trigger", 0.35f, false, 26},
                          {"fast, a static trigger", 0.8f, false, 12},
                          {"faster than a step's margin", 1.7f, false, 6},
                          {"slow, a listening body", 0.35f, true, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        auto& phys = w.System<PhysicsWorld>();
        Object& gate = w.CreateObject("gate");
        gate.transform().SetPosition({0, 0, 10});
        auto& gateBox = gate.AddComponent<BoxCollider>();
        gateBox.SetSize({2, 2, 1});
        gateBox.SetTrigger(!c.bodyListens);
        if (c.bodyListens) gate.AddComponent<Rigidbody>().SetKinematic(true);
        auto& log = gate.AddComponent<ContactLog>();
        Object& bone = w.CreateObject("bone");
        bone.AddComponent<Rigidbody>().SetKinematic(true);
        auto& ball = bone.AddComponent<SphereCollider>();
        ball.SetRadius(0.5f);
        ball.SetTrigger(true);

        int entered = -1;
        bool outWhileFar = true;
        for (int step = 0; step * c.stride < 30; ++step) {
            bone.transform().SetPosition({0, 0, step * c.stride});
            w.Frame(w.time().fixedDeltaTime);
            if (entered < 0 && !log.triggers.empty()) entered = step;
            float gap = std::abs(step * c.stride - 10) - 1.5f;
            if (gap > 2.5f && phys.scene().InBroadphase(ball)) outWhileFar = false;
        }
        EXPECT_EQ(entered, c.enterStep);
        EXPECT_EQ(log.triggers.size(), 1u);
        EXPECT_TRUE(outWhileFar);
    }
}

// A query that sees triggers meets a riding one wherever it is, and none switched off since.
TEST_F(FollowerTest, ASweepThatSeesTriggersMeetsARidingOneFarFromAnyListener) {
    Object& bone = Make("bone", {0, 0, 20}, 3);
    Body(bone, true);
    Ball(bone, 0.5f, true);
    Object& other = Make("other bone", {0, 0, 10}, 3);
    Body(other, true);
    auto& otherBall = Ball(other, 0.5f, true);
    Object& gate = Make("gate", {0, 0, -40});
    Box(gate, {2, 2, 1}, true);
    gate.AddComponent<ContactLog>();
    Step(3);
    ASSERT_FALSE(physics.scene().InBroadphase(*bone.GetComponent<SphereCollider>()));
    ASSERT_FALSE(physics.scene().InBroadphase(otherBall));
    otherBall.SetEnabled(false);

    std::array<RaycastHit, 4> hits{};
    int found = physics.BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quat::Identity(), Vec3::Forward(), 30, 1u << 3,
                                hits, true);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(hits[0].collider, bone.GetComponent<SphereCollider>());
    EXPECT_NEAR(hits[0].distance, 19, 1e-3f);
    EXPECT_EQ(physics.BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quat::Identity(), Vec3::Forward(), 30, 1u << 3,
                              hits, false),
              0);
}

} // namespace
