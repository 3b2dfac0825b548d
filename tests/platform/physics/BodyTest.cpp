/*
 * Builds small scenes, advances them in fixed steps of 0.02 s and checks how bodies and colliders
 * respond to forces, moved transforms, scale and constraints. Data flows both ways: a step writes
 * a dynamic body's motion to its transform, while a transform the test moves is taken over by the
 * body or collider. Queries and bounds see such a move without a step in between.
 */
#include "PhysicsFixture.h"

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/LayerMask.h"

#include <functional>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, AKinematicBodyDoesNotMoveUnderGravityWhileADynamicOneFalls) {
    Object& held = Make("held", {0, 5, 0});
    Ball(held, 0.5f);
    auto& kinematic = Body(held, true);
    Object& loose = Make("loose", {3, 5, 0});
    Ball(loose, 0.5f);
    Body(loose);

    // 25 steps are half a second. The sum 25 * 26 / 2 = 325 gives a fall of 1.275, against 1.226
    // from g t^2 / 2, so the tolerance below tells the two apart.
    Step(25);
    EXPECT_EQ(held.transform().position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(kinematic.velocity(), Vec3::Zero());
    // Bullet integrates velocity first: after n steps the fall is g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(loose.transform().position().y, 5 - 9.81f * 0.0004f * 325, 1e-3f);
    EXPECT_EQ(physics.gravity(), (Vec3{0, -9.81f, 0}));
}

// Such a body waits outside Bullet's world (it can touch nothing); what lets it touch something
// brings it in.
TEST_F(BodyTest, AKinematicBodyWithoutAColliderJoinsTheWorldWhenItGetsOneAMassOrAJoint) {
    Object& ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {40, 1, 40});

    // A shelf that gets its collider later catches a ball dropped on it.
    Object& shelf = Make("shelf", {0, 2, 0});
    Body(shelf, true);
    // Stepping first lets the body spend some steps without a collider, so the one added next has
    // to bring it in.
    Step(5);
    Box(shelf, {2, 0.2f, 2});
    Object& ball = Make("ball", {0, 3, 0});
    Ball(ball, 0.25f);
    Body(ball);

    // A shard given a mass falls.
    Object& shard = Make("shard", {6, 3, 0});
    auto& shardBody = Body(shard, true);
    Step(5);
    shardBody.SetKinematic(false);

    // A weight hinged on a bare kinematic anchor hangs from it instead of falling.
    Object& anchor = Make("anchor", {-6, 4, 0});
    auto& anchorBody = Body(anchor, true);
    Step(5);
    Object& weight = Make("weight", {-6, 3, 0});
    Ball(weight, 0.2f);
    Body(weight);
    auto& hinge = weight.AddComponent<HingeJoint>();
    hinge.SetConnectedBody(&anchorBody);
    // The anchor is in the weight's own space: 1 above its centre at y 3 is y 4, right where the
    // kinematic anchor stands. The joint starts out satisfied and the weight has no reason to
    // swing.
    hinge.SetAnchor({0, 1, 0});
    hinge.SetAxis(Vec3::Forward());

    Step(60);
    // The shelf's top is at 2 + 0.2 / 2 = 2.1, and the ball's centre rests one radius above it.
    EXPECT_NEAR(ball.transform().position().y, 2.1f + 0.25f, 0.05f);
    EXPECT_LT(shard.transform().position().y, 3 - 1);
    EXPECT_NEAR(weight.transform().position().y, 3, 0.05f);
    EXPECT_EQ(anchor.transform().position(), (Vec3{-6, 4, 0}));
}

// Impulse and Force divide by the mass, VelocityChange and Acceleration do not. The first and
// third cases show it: 8 / 4 = 2 at once for Impulse, and 2 * 0.02 = 0.04 after one step for
// Force. The modes that act over time need that step before the velocity shows them.
TEST_F(BodyTest, EachForceModeChangesVelocityAsItSays) {
    struct Case {
        ForceMode mode;
        int steps; // 0: read at once
        Vec3 expected;
    };
    // A push of (0, 8, -4) on a body of mass 4, without gravity.
    const Case cases[] = {
        {ForceMode::Impulse, 0, {0, 2, -1}},
        {ForceMode::VelocityChange, 0, {0, 8, -4}},
        {ForceMode::Force, 1, {0, 2 * 0.02f, -1 * 0.02f}},
        {ForceMode::Acceleration, 1, {0, 8 * 0.02f, -4 * 0.02f}},
    };
    float x = 0;
    for (const Case& c : cases) {
        // Three units between bodies of radius 0.5 keep them from touching and disturbing each
        // other's velocity.
        Object& o = Make("body", {x += 3, 0, 0});
        Ball(o, 0.5f);
        // The flags are kinematic, then gravity. Gravity is off so that the push is the only thing
        // to change the velocity.
        auto& body = Body(o, false, false);
        body.SetMass(4);
        body.AddForce({0, 8, -4}, c.mode);
        Step(c.steps);
        Vec3 v = body.velocity();
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << static_cast<int>(c.mode);
        EXPECT_NEAR(v.z, c.expected.z, 1e-6f) << static_cast<int>(c.mode);
    }
    Object& held = Make("held", {});
    Ball(held, 0.5f);
    auto& kinematic = Body(held, true);
    kinematic.AddForce({0, 100, 0}, ForceMode::Impulse);
    Step();
    EXPECT_EQ(held.transform().position(), Vec3::Zero());
}

TEST_F(BodyTest, BodiesAndCollidersFollowTransformsTheGameMoves) {
    Object& ball = Make("ball", {});
    Ball(ball, 0.5f);
    auto& body = Body(ball, false, false);
    body.SetVelocity({1, 0, 0});
    Step(5);
    ball.transform().SetPosition({0, 10, 0}); // a teleport keeps the velocity
    Step();
    // One step at 1 unit per second from the new x of 0. The distance covered before the teleport
    // is gone.
    EXPECT_NEAR(ball.transform().position().x, 0.02f, 1e-5f);
    EXPECT_EQ(ball.transform().position().y, 10.0f);
    EXPECT_EQ(body.velocity(), (Vec3{1, 0, 0}));

    Object& lift = Make("lift", {0, 0, 20});
    Box(lift, {2, 0.2f, 2});
    Body(lift, true);
    Object& rail = Make("rail", {0, 0, 40});
    Object& post = Make("post", {0, 0, 40}, 0, &rail); // static, moved through its parent
    Box(post, {1, 1, 1});
    // Lets the physics world take in the starting places, so that what follows tests a move and
    // not a creation.
    Step();
    lift.transform().SetPosition({0, 3, 20});
    rail.transform().SetPosition({0, 5, 40});
    RaycastHit hit;
    // No step runs after the moves, so the raycast itself has to see the new positions. The lift's
    // top is at 3 + 0.1, and the post's at 5 + 0.5 because its parent rose by 5.
    ASSERT_TRUE(physics.Raycast({0, 10, 20}, Vec3::Down(), 20, LayerMask::All(), hit));
    EXPECT_NEAR(hit.point.y, 3.1f, 1e-4f);
    ASSERT_TRUE(physics.Raycast({0, 10, 40}, Vec3::Down(), 20, LayerMask::All(), hit));
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
    EXPECT_NEAR(post.GetComponent<Collider>()->bounds().center.y, 5.0f, 1e-4f);
}

TEST_F(BodyTest, WritingAVelocityWakesABodyThatFellAsleep) {
    Object& ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    Object& ball = Make("ball", {0, 0.6f, 0});
    Ball(ball, 0.5f);
    auto& body = Body(ball);
    Step(250); // at rest for well over Bullet's two seconds before sleep
    float rest = ball.transform().position().y;
    // A sleeping body is not integrated, so without the wake-up this velocity would never move it.
    // Five steps at 5 units per second, less gravity, lift it about 0.44.
    body.SetVelocity({0, 5, 0});
    Step(5);
    EXPECT_GT(ball.transform().position().y, rest + 0.3f);
}

TEST_F(BodyTest, ANewGravityReachesBodiesAtRestToo) {
    Object& ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    Object& ball = Make("ball", {0, 0.6f, 0});
    Ball(ball, 0.5f);
    Body(ball);
    Step(250); // asleep by now
    physics.SetGravity({0, 4, 0});
    EXPECT_EQ(physics.gravity(), (Vec3{0, 4, 0}));
    // Upward gravity of 4 over 25 steps lifts the ball 4 * 0.0004 * 325 = 0.52 from its rest at
    // about 0.5, just past the 1.0 checked below.
    Step(25);
    EXPECT_GT(ball.transform().position().y, 1.0f);
}

TEST_F(BodyTest, FrozenAxesHoldUnderGravity) {
    Object& ball = Make("ball", {0, 5, 0});
    Ball(ball, 0.5f);
    auto& body = Body(ball);
    body.SetConstraints(kFreezePositionY | kFreezeRotation);
    body.SetVelocity({2, 0, 0});
    body.SetAngularVelocity({0, 3, 0});
    Step(10);
    // Exact equality: a frozen axis must not drift at all. The free x axis still travels 2 * 0.2 s
    // = 0.4.
    EXPECT_EQ(ball.transform().position().y, 5.0f);
    EXPECT_NEAR(ball.transform().position().x, 0.4f, 1e-4f);
    EXPECT_EQ(ball.transform().rotation(), Quat());
}

TEST_F(BodyTest, TheObjectsScaleScalesItsShape) {
    struct Case {
        const char* name;
        std::function<void(Object&)> add;
        Vec3 scale;
        Vec3 extents;
    };
    // A box scales along each axis: 3 * 0.5 / 2 = 0.75 in z. A sphere stays round and takes its
    // largest scale, 0.5 * 3 = 1.5. Direction 2 lays a capsule along z, with half its height of 4
    // as the extent. In the last case an x scale of 2 widens the radius to 1, and the height, too
    // short for that, leaves a ball.
    const Case cases[] = {
        {"box",
         [](Object& o) {
             o.AddComponent<BoxCollider>().SetSize({1, 2, 3});
         },
         {2, 1, 0.5f},
         {1, 1, 0.75f}},
        {"ball",
         [](Object& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); },
         {1, 3, 1},
         {1.5f, 1.5f, 1.5f}},
        {"capsule along z",
         [](Object& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetHeight(4);
             c.SetDirection(2);
         },
         {1, 1, 1},
         {0.5f, 0.5f, 2}},
        {"capsule squashed to a ball",
         [](Object& o) { o.AddComponent<CapsuleCollider>(); },
         {2, 1, 1},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        Object& o = Make(c.name, {1, 2, 3});
        o.transform().SetLocalScale(c.scale);
        c.add(o);
        Bounds b = o.GetComponent<Collider>()->bounds();
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f) << c.name;
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f) << c.name;
        EXPECT_NEAR(b.extents.z, c.extents.z, 1e-4f) << c.name;
        EXPECT_NEAR(b.center.y, 2.0f, 1e-4f) << c.name;
    }
    // Scaled later, through a parent, the shape follows.
    Object& parent = Make("parent", {});
    Object& child = Make("child", {}, 0, &parent);
    Box(child, {1, 1, 1});
    EXPECT_NEAR(child.GetComponent<Collider>()->bounds().extents.x, 0.5f, 1e-4f);
    parent.transform().SetLocalScale({2, 2, 2});
    // Read straight after the parent's change, with no step, so bounds has to bring the shape up
    // to date itself.
    EXPECT_NEAR(child.GetComponent<Collider>()->bounds().extents.x, 1.0f, 1e-4f);
}

} // namespace
