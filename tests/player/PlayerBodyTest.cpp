/*
 * Tests the parts that hang on the skater: which skate model shows and when its trail draws, how a
 * push or a launch turns the chest and head into live bodies, and how level ends and speed signals
 * reach the stride sound and the animator. The skate tests build their own small rack and must
 * write the stored choice before the world's first frame. The others build a PlayerRig and run one
 * frame before they act. Events go in through the shared EventManager, and results are read back
 * from the components.
 */
#include "PlayerRig.h"

#include "core/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "player/SkateTrails.h"

#include <gtest/gtest.h>

#include <climits>

#include <optional>
#include <set>

using Engine::Object;
using Engine::World;
using Managers::EventManager;
using namespace PlayerTesting;

namespace {

// Three skate models under one holder, after something else at sibling index 0.
struct SkateRack {
    // The boot takes sibling index 0, so skate k sits at index k + 1. The code under test has to
    // allow for that offset when it compares a model with the stored choice.
    explicit SkateRack(World& world) {
        Object& holder = world.CreateObject("RightSkate");
        world.CreateObject("Boot", &holder.transform());
        for (int k = 0; k < 3; ++k) {
            Object& model = world.CreateObject("Skate" + std::to_string(k), &holder.transform());
            world.CreateObject("Blade", &model.transform());
            auto& trail =
                world.CreateObject("Trail", &model.transform()).AddComponent<Engine::TrailRenderer>();
            // The trails start disabled, so a trail found enabled later was turned on by the code
            // under test.
            trail.SetEnabled(false);
            trail.minVertexDistance = 0.01f;
            models.push_back(&model);
            trails.push_back(&trail);
            // SkateTrails goes on last, when the model already has its blade and trail children.
            model.AddComponent<SkateTrails>();
        }
    }
    // The world owns these objects, so the pointers hold only as long as it does.
    std::vector<Object*> models;
    std::vector<Engine::TrailRenderer*> trails;
};

TEST(SkateTrails, OnlyTheChosenSkateShowsAndAMissingKeyChoosesTheFirst) {
    struct Case {
        std::optional<int> stored;
        int shown;
    };
    // A stored index past either end shows the nearest skate, and the largest int does not wrap.
    for (Case c :
         {Case{std::nullopt, 0}, Case{2, 2}, Case{7, 2}, Case{INT_MAX, 2}, Case{-1, 0}, Case{INT_MIN, 0}}) {
        Engine::PreferenceStore::CloseShared(); // an empty store in memory
        // With no stored value the key is never written, which is what tests the default.
        if (c.stored) Engine::PreferenceStore::Shared().SetInt("Skate", *c.stored);
        World world;
        SkateRack rack(world);
        world.Frame(kFrame);
        // A missing key prints as -1 in the failure text, the same as the case that stores -1.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rack.models[k]->transform().localScale(), k == c.shown ? Vec3::One() : Vec3::Zero())
                << "stored " << c.stored.value_or(-1) << ", skate " << k;
    }
    // Closing the store here keeps this test's choice from reaching the next test.
    Engine::PreferenceStore::CloseShared();
}

TEST(SkateTrails, TheChosenTrailDrawsOnTheIceAndIsCutAtEachTakeOff) {
    Engine::PreferenceStore::CloseShared();
    Engine::PreferenceStore::Shared().SetInt("Skate", 1);
    World world;
    SkateRack rack(world);
    world.Frame(kFrame);
    Engine::TrailRenderer& chosen = *rack.trails[1];
    EventManager& bus = EventManager::Instance();
    bus.OnONLevelStart();
    EXPECT_TRUE(chosen.enabled());
    // Each step of 0.5 units is far above the 0.01 vertex spacing, and a frame follows each one so
    // the trail can sample the new place.
    for (int i = 0; i < 5; ++i) {
        rack.models[1]->transform().Translate({0, 0, 0.5f});
        world.Frame(kFrame);
    }
    EXPECT_GT(chosen.positionCount(), 1);
    // The take-off empties the trail as well as disabling it. If the old points stayed, the
    // landing would carry on the same ribbon across the gap of the jump.
    bus.ONOnPlayerJump();
    EXPECT_FALSE(chosen.enabled());
    EXPECT_EQ(chosen.positionCount(), 0);
    bus.ONOnPlayerLand();
    EXPECT_TRUE(chosen.enabled());
    // The hidden skates listen to nothing.
    EXPECT_FALSE(rack.trails[0]->enabled());
    EXPECT_FALSE(rack.trails[2]->enabled());
    Engine::PreferenceStore::CloseShared();
}

TEST(PlayerRagdoll, APushThrowsTheChestUpAndBackWithUpTo240Sideways) {
    std::set<int> sides;
    // The sideways part is drawn from the world's random source, so each seed needs a fresh world
    // and rig.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        World world;
        world.random().Seed(seed);
        PlayerRig rig(world, {});
        rig.Frames(1);
        rig.ragdoll->Push();
        EXPECT_FALSE(rig.chestBody->isKinematic());
        EXPECT_FALSE(rig.headBody->isKinematic());
        EXPECT_FALSE(rig.chest->GetComponent<Engine::SphereCollider>()->isTrigger());
        EXPECT_FALSE(rig.head->GetComponent<Engine::SphereCollider>()->isTrigger());
        // Multiplying by the mass turns the velocity back into the impulse, so the limits don't
        // depend on how heavy the chest is.
        Vec3 v = rig.chestBody->velocity() * rig.chestBody->mass();
        EXPECT_GE(v.x, -240.0f);
        EXPECT_LE(v.x, 240.0f);
        EXPECT_FLOAT_EQ(v.y, 320);
        EXPECT_FLOAT_EQ(v.z, -240);
        // The cuts at -80 and 80 split the range of 480 into three equal bands of 160: -100 counts
        // as -1, 50 as 0 and 200 as 1. The 24 seeds together must hit all three.
        sides.insert(v.x < -80 ? -1 : v.x > 80 ? 1 : 0);
    }
    EXPECT_EQ(sides.size(), 3u); // the sideways part really varies, both ways
}

TEST(PlayerRagdoll, ALaunchWithAZeroForceLeavesTheLiveChestAtRest) {
    World world;
    PlayerRig rig(world, {});
    rig.Frames(1);
    // A zero force must still make the bodies live. No frame runs after the call, so nothing else
    // can add speed before the check.
    rig.ragdoll->EnableRagdollOnEnding(Vec3::Zero());
    EXPECT_FALSE(rig.chestBody->isKinematic());
    EXPECT_FALSE(rig.head->GetComponent<Engine::SphereCollider>()->isTrigger());
    EXPECT_EQ(rig.chestBody->velocity(), Vec3::Zero());
}

// A figure launched past the finish spends fewer of the solver's passes on its joints; one that
// falls in the race keeps the world's.
TEST(PlayerRagdoll, OnlyALaunchAtTheWallGivesTheJointsFewerSolverPasses) {
    for (bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "launched at the wall" : "pushed over in the race");
        World world;
        PlayerRig rig(world, {});
        rig.Frames(1);
        if (ending)
            rig.ragdoll->EnableRagdollOnEnding(Vec3::Zero());
        else
            rig.ragdoll->Push();
        // The rig has a single joint, head to chest. The assertion stops the test if the
        // controller did not find it, since the next check would then mean little.
        ASSERT_EQ(rig.ragdoll->joints.size(), 1u);
        // Zero means the joint has no pass count of its own and uses the world's.
        EXPECT_EQ(rig.head->GetComponent<Engine::CharacterJoint>()->solverIterations(),
                  ending ? PlayerRagdollController::kEndingJointPasses : 0);
    }
}

// The audio service with only the stride's source, whose one-shots count the strides played.
Engine::AudioSource& StrideAudio(World& world) {
    Object& root = world.CreateObject("AudioManager");
    auto& stride = world.CreateObject("Extra", &root.transform()).AddComponent<Engine::AudioSource>();
    auto& audio = root.AddComponent<Managers::AudioManager>();
    audio.extraSfxSource = Engine::WeakRef(&stride);
    audio.iceSkateSoundSfx = Engine::ClipLibrary::Get("stride");
    return stride;
}

// Counts the one-shots still active in the whole world, which equals the strides played only while
// none has ended. The tests therefore run no frame between playing a stride and reading the count.
int Strides(World& world) {
    return world.System<Engine::AudioSystem>().activeOneShots();
}

TEST(PlayerAnimation, EitherLevelEndSilencesTheStride) {
    for (bool success : {true, false}) {
        World world;
        StrideAudio(world);
        PlayerRig rig(world, {});
        rig.Frames(1);
        rig.animation->PlaySkateSfx();
        EXPECT_EQ(Strides(world), 1) << success;
        EventManager::Instance().OnONLevelEnd(success);
        // The count stays at 1 because this second call must add nothing after the level end.
        rig.animation->PlaySkateSfx();
        EXPECT_EQ(Strides(world), 1) << success;
    }
}

TEST(PlayerAnimation, TheSkatingClipCallsForTheStrideAndPlaysAtFourTimesTheSpacing) {
    World world;
    StrideAudio(world);
    PlayerRig rig(world, {});
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->bools = {"isJumping", "isMoving"};
    Engine::AnimatorState skating;
    skating.name = "Skating";
    skating.pose = Engine::ClipPose::Stride;
    skating.events = {{0.25f, "PlaySkateSfx"}, {0.75f, "PlaySkateSfx"}};
    controller->states.push_back(skating);
    rig.animator->controller = controller;
    // The rig came with an idle-only controller, so the animator has to bind again to take up the
    // skating state and its events.
    rig.animator->Rebind();
    rig.Frames(1);
    // A spacing of 0.25 gives a speed of 0.25 * 4 = 1, so advancing by 1.0 below passes both
    // events and plays two strides.
    EventManager::Instance().ONOnSpeedChange(0.25f);
    EXPECT_FLOAT_EQ(rig.animator->speed, 1);
    // The difference is what counts, so any stride from the first frame does not matter.
    int before = Strides(world);
    rig.animator->Advance(1.0f);
    EXPECT_EQ(Strides(world), before + 2);
    for (float spacing : {0.2f, 0.375f, 0.6f}) {
        EventManager::Instance().ONOnSpeedChange(spacing);
        EXPECT_FLOAT_EQ(rig.animator->speed, spacing * 4);
    }
    rig.animation->Move(true);
    EXPECT_TRUE(rig.animator->GetBool("isMoving"));
    rig.animation->Jump(true);
    EXPECT_TRUE(rig.animator->GetBool("isJumping"));
}

} // namespace
