#include "PhysicsFixture.h"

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

} // namespace
