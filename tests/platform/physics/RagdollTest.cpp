#include "PhysicsFixture.h"

#include "platform/physics/HingeJoint.h"
#include "platform/physics/internal/PhysicsScene.h"

#include <algorithm>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

using RagdollTest = PhysicsTest;

TEST_F(RagdollTest, StaysPutWhileKinematicThenFallsAsOneJointedBody) {
    Object& ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {40, 1, 40});
    auto& groundLog = ground.AddComponent<ContactLog>();
    Object& skater = Make("skater", {0, 3, 0});
    Ragdoll doll = Ragdoll::Build(world, {0, 3, 0}, &skater.transform());

    // Carried by the skater, the parts keep their places on it and nothing falls or drifts.
    std::vector<Vec3> placed;
    for (Object* part : doll.parts())
        placed.push_back(part->transform().localPosition());
    for (int i = 1; i <= 30; ++i) {
        skater.transform().SetPosition({0, 3, 0.25f * static_cast<float>(i)});
        Step();
    }
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(doll.parts()[i]->transform().localPosition(), placed[i]) << doll.parts()[i]->name;
    EXPECT_EQ(doll.hips->transform().position(), (Vec3{0, 3, 7.5f}));
    EXPECT_NEAR(doll.chest->transform().position().y, 3.5f, 1e-5f);
    EXPECT_NEAR(doll.head->transform().position().y, 3.95f, 1e-5f);
    EXPECT_TRUE(groundLog.collisions.empty());

    // Made live and pushed sideways at the chest, the whole body goes along and comes down.
    doll.MakeLive();
    doll.chest->GetComponent<Rigidbody>()->AddForce({4, 0, 0}, ForceMode::Impulse);
    Step(150);
    for (Object* part : doll.parts()) {
        EXPECT_LT(part->transform().position().y, 0.6f) << part->name;
        EXPECT_GT(part->transform().position().x, 0.2f) << part->name;
    }
    EXPECT_NEAR(Vec3::Distance(doll.hips->transform().position(), doll.chest->transform().position()), 0.5f,
                0.05f);
    EXPECT_NEAR(Vec3::Distance(doll.chest->transform().position(), doll.head->transform().position()), 0.45f,
                0.05f);
    // The ground hears the limbs land, each with its own body.
    ASSERT_FALSE(groundLog.collisions.empty());
    for (const Collision& c : groundLog.collisions) {
        auto parts = doll.parts();
        EXPECT_NE(std::find(parts.begin(), parts.end(), &c.collider->object()), parts.end());
        EXPECT_EQ(c.rigidbody, c.collider->object().GetComponent<Rigidbody>());
    }
}

// Bare kinematic bones joined to each other move nothing: Bullet leaves them and their joint out
// until one of them can move. The joint then holds as it was built, from the poses it first met,
// however the bones were posed in between, and leaves again once both are kinematic.
TEST_F(RagdollTest, KinematicBonesWaitOutsideUntilOneCanMoveThenHoldAsBuilt) {
    struct Case {
        const char* name;
        bool weightLive;
        bool anchorLive;
    };
    const Case cases[] = {
        {"the hanging bone", true, false}, {"the bone it hangs from", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        auto& phys = w.System<PhysicsWorld>();
        auto step = [&](int n) {
            for (int i = 0; i < n; ++i)
                w.Frame(w.time().fixedDeltaTime);
        };
        Object& carrier = w.CreateObject("carrier");
        carrier.transform().SetPosition({0, 4, 0});
        Object& anchor = w.CreateObject("anchor", &carrier.transform());
        anchor.transform().SetLocalPosition({0, 0, 0});
        auto& anchorBody = anchor.AddComponent<Rigidbody>();
        anchorBody.SetKinematic(true);
        Object& weight = w.CreateObject("weight", &carrier.transform());
        weight.transform().SetLocalPosition({0, -1, 0});
        auto& weightBody = weight.AddComponent<Rigidbody>();
        weightBody.SetKinematic(true);
        auto& hinge = weight.AddComponent<HingeJoint>();
        hinge.SetConnectedBody(&anchorBody);
        hinge.SetAnchor({0, 1, 0});
        hinge.SetAxis(Vec3::Forward());
        step(1);
        EXPECT_EQ(phys.scene().simulatedObjects(), 0);
        EXPECT_EQ(phys.scene().simulatedJoints(), 0);

        // Carried off and posed apart, as an animation would.
        for (int i = 1; i <= 20; ++i) {
            carrier.transform().SetPosition({0.1f * static_cast<float>(i), 4, 0});
            weight.transform().SetLocalPosition({0, -1 - 0.025f * static_cast<float>(i), 0});
            step(1);
        }
        EXPECT_EQ(phys.scene().simulatedObjects(), 0);

        carrier.transform().SetPosition({0, 4, 0});
        weight.transform().SetLocalPosition({0, -1.5f, 0});
        anchor.transform().SetLocalPosition({0, 0, 0});
        weightBody.SetKinematic(!c.weightLive);
        anchorBody.SetKinematic(!c.anchorLive);
        step(60);
        EXPECT_EQ(phys.scene().simulatedObjects(), 2);
        EXPECT_EQ(phys.scene().simulatedJoints(), 1);
        float apart = Vec3::Distance(weight.transform().position(), anchor.transform().position());
        EXPECT_NEAR(apart, 1, 0.02f);
        if (!c.anchorLive) {
            EXPECT_EQ(anchor.transform().position(), (Vec3{0, 4, 0}));
        }
        if (!c.weightLive) {
            EXPECT_EQ(weight.transform().position(), (Vec3{0, 2.5f, 0}));
        }

        weightBody.SetKinematic(true);
        anchorBody.SetKinematic(true);
        step(1);
        EXPECT_EQ(phys.scene().simulatedJoints(), 0);
        EXPECT_EQ(phys.scene().simulatedObjects(), 0);
    }
}

// A heavy weight hung from a light link stretches the joint between them by however much the
// solver's passes leave uncorrected: given fewer passes it gives more, given as many as the world
// it is the same to the bit, and given the world's again it draws back to its rest length.
TEST_F(RagdollTest, AJointGivenFewerSolverPassesGivesMoreAndKeepsItsRestPose) {
    struct Hung {
        float gapWhileSet;
        float gapAfter;
    };
    auto hang = [](int passes) {
        Engine::World w;
        auto step = [&](int n) {
            for (int i = 0; i < n; ++i)
                w.Frame(w.time().fixedDeltaTime);
        };
        Object& link = w.CreateObject("link");
        link.transform().SetPosition({0, 4, 0});
        link.AddComponent<Rigidbody>().SetMass(1);
        auto& top = link.AddComponent<HingeJoint>();
        top.SetAnchor({0, 0.5f, 0});
        top.SetAxis(Vec3::Forward());
        Object& weight = w.CreateObject("weight");
        weight.transform().SetPosition({0, 3, 0});
        weight.AddComponent<Rigidbody>().SetMass(40);
        auto& low = weight.AddComponent<HingeJoint>();
        low.SetConnectedBody(link.GetComponent<Rigidbody>());
        low.SetAnchor({0, 0.5f, 0});
        low.SetAxis(Vec3::Forward());
        auto gap = [&] {
            return Vec3::Distance(link.transform().TransformPoint({0, -0.5f, 0}),
                                  weight.transform().TransformPoint({0, 0.5f, 0}));
        };
        step(30);
        top.SetSolverIterations(passes);
        low.SetSolverIterations(passes);
        step(30);
        Hung h{gap(), 0};
        top.SetSolverIterations(0);
        low.SetSolverIterations(0);
        step(120);
        h.gapAfter = gap();
        return h;
    };
    Hung world = hang(0);
    Hung same = hang(10); // the world's own number
    Hung few = hang(1);
    EXPECT_EQ(same.gapWhileSet, world.gapWhileSet);
    EXPECT_EQ(same.gapAfter, world.gapAfter);
    EXPECT_GT(few.gapWhileSet, world.gapWhileSet * 1.5f + 0.001f);
    EXPECT_NEAR(few.gapAfter, world.gapAfter, 0.002f);
}

} // namespace
