/*
 * Checks a particle system's life from Play to the last dead particle, in worlds stepped by hand,
 * mostly at a sixtieth of a second. The tests add a system, set its fields, run one frame and then
 * call Play, so that counts and times can be worked out from rate, burst and lifetime. Some look
 * at child systems, others at the fixed pool or the random generator. The parameterised test at
 * the end runs a drawn and an undrawn world side by side and expects equal lives in both, then
 * turns drawing on and expects equal pictures.
 */
#include "platform/render/ParticleSystem.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& AddSystem(const char* name, Transform* parent = nullptr) {
        auto& ps = world.CreateObject(name, parent).AddComponent<ParticleSystem>();
        // With the rate at zero a test gets only the particles it asks for by burst or Emit,
        // unless it sets a rate itself.
        ps.emissionRate = 0;
        return ps;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Frame(kFrame);
    }

    World world;
};

// A parent system with a child system and a grandchild system, as the effects are built.
struct Family {
    ParticleSystem* parent;
    ParticleSystem* child;
    ParticleSystem* grandchild;
};

// The argument given to Play and Stop, and whether the child systems are expected to follow.
struct WithChildrenCase {
    bool withChildren;
    bool childrenPlay;
};

class ParticleChildrenTest : public ParticleSystemTest,
                             public ::testing::WithParamInterface<WithChildrenCase> {};

TEST_P(ParticleChildrenTest, PlayAndStopReachTheChildSystemsOnlyWhenAsked) {
    Family f;
    f.parent = &AddSystem("Boost");
    f.child = &AddSystem("Sparks", &f.parent->transform());
    f.grandchild = &AddSystem("Glow", &f.child->transform());
    world.Frame(kFrame);

    f.parent->Play(GetParam().withChildren);
    EXPECT_TRUE(f.parent->isPlaying());
    EXPECT_EQ(f.child->isPlaying(), GetParam().childrenPlay);
    EXPECT_EQ(f.grandchild->isPlaying(), GetParam().childrenPlay);

    // Started one by one, so that in both cases Stop meets three playing systems, and a child that
    // still plays afterwards was left alone by it.
    f.child->Play(false);
    f.grandchild->Play(false);
    f.parent->Stop(GetParam().withChildren);
    EXPECT_FALSE(f.parent->isPlaying());
    EXPECT_EQ(f.child->isPlaying(), !GetParam().childrenPlay);
    EXPECT_EQ(f.grandchild->isPlaying(), !GetParam().childrenPlay);
}

INSTANTIATE_TEST_SUITE_P(Both, ParticleChildrenTest,
                         ::testing::Values(WithChildrenCase{true, true}, WithChildrenCase{false, false}));

TEST_F(ParticleSystemTest, InactiveChildSystemsAreLeftAlone) {
    auto& parent = AddSystem("Flames");
    auto& hidden = AddSystem("Hidden", &parent.transform());
    hidden.object().SetActive(false);
    parent.Play();
    EXPECT_FALSE(hidden.isPlaying());
}

TEST_F(ParticleSystemTest, StoppedParticlesLiveOutTheirLivesUnlessCleared) {
    auto& ps = AddSystem("Burst");
    ps.burstCount = 10;
    ps.startLifetime = 0.5f;
    world.Frame(kFrame);
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 10);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    // Play fired the burst at once, before a frame ran. A lifetime of 0.5 s is 30 frames: after 10
    // all ten live, after 40 none do.
    Run(10);
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_TRUE(ps.IsAlive());
    Run(30);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());

    ps.Play();
    // The second argument clears the particles at once instead of letting them age out.
    ps.Stop(true, true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, PoolIsFilledOnceAndNeverGrows) {
    auto& ps = AddSystem("Snow");
    ps.maxParticles = 8;
    // At 1000 per second a frame wants about 17 particles, twice the pool of 8, so entries freed
    // by deaths are soon refilled.
    ps.emissionRate = 1000;
    ps.startLifetime = 0.1f;
    world.Frame(kFrame);
    ps.Play();
    ASSERT_EQ(ps.capacity(), 8);
    // The same address at the end shows that the pool was not moved to new storage, which an
    // unchanged count alone would not.
    const Particle* storage = ps.particles().data();
    ps.Emit(100);
    EXPECT_EQ(ps.particleCount(), 8);
    for (int i = 0; i < 30; ++i) {
        world.Frame(kFrame);
        EXPECT_LE(ps.particleCount(), 8);
    }
    EXPECT_EQ(ps.capacity(), 8);
    EXPECT_EQ(ps.particles().data(), storage);
    // Entries freed by dying particles are taken again while the system emits.
    EXPECT_EQ(ps.particleCount(), 8);
}

TEST_F(ParticleSystemTest, EmitsAtItsRateAndBurstsEachCycle) {
    auto& ps = AddSystem("Stream");
    ps.emissionRate = 30;
    ps.burstCount = 5;
    ps.duration = 1;
    // Ten seconds of life and a pool of 1000 keep deaths and the limit out of the count.
    ps.startLifetime = 10;
    ps.maxParticles = 1000;
    world.Frame(kFrame);
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 5);
    Run(61); // just over a second: 30 from the rate and the next cycle's burst
    EXPECT_NEAR(ps.particleCount(), 5 + 30 + 5, 1);
}

TEST_F(ParticleSystemTest, OneShotPlaysUntilItsLastParticleDies) {
    auto& ps = AddSystem("Confetti");
    ps.looping = false;
    ps.duration = 0.2f;
    ps.emissionRate = 50;
    ps.startLifetime = 0.5f;
    world.Frame(kFrame);
    ps.Play();
    // 0.2 s at 50 per second gives 10 particles. The last starts near 0.2 s and dies near 0.7 s,
    // before 48 frames, 0.8 s, are over. Unlike after Stop, isPlaying stays true until then.
    Run(18); // 0.3 s: emission is over, particles remain
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_NEAR(ps.particleCount(), 10, 1);
    Run(30);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesMoveInWorldSpaceFadeAndFall) {
    // Particles are placed, sized and coloured only while the world is drawn, so the values read
    // below need this.
    world.SetMeshesPictured(true);
    auto& ps = AddSystem("Beam");
    ps.spreadAngle = 0;
    ps.startSpeed = 2;
    ps.burstCount = 1;
    ps.startLifetime = 2;
    ps.startColor = {1, 0, 0, 1};
    ps.endColor = {1, 0, 0, 0};
    ps.startSize = 1;
    ps.endSize = 0;
    ps.gravityModifier = 1;
    ps.transform().SetPosition({5, 0, 0});
    world.Frame(kFrame);
    ps.Play();
    ps.transform().SetPosition({100, 0, 0}); // the emitter leaves its particle behind
    Run(60);
    ASSERT_EQ(ps.particleCount(), 1);
    // The particle is one second into a life of two, so alpha and size are halfway from 1 to 0,
    // and speed 2 along z has carried it 2 units.
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.position.x, 5, 1e-4f);
    EXPECT_NEAR(p.position.z, 2, 0.05f);
    EXPECT_LT(p.position.y, -4); // about half of 9.81 after one second
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(p.size, 0.5f, 0.02f);
}

TEST_F(ParticleSystemTest, FrozenByTimeScaleZero) {
    auto& ps = AddSystem("Ice");
    ps.burstCount = 3;
    ps.startLifetime = 0.1f;
    world.Frame(kFrame);
    ps.Play();
    world.time().timeScale = 0;
    // 60 frames would be ten lifetimes of 0.1 s; at scale zero the particles do not age.
    Run(60);
    EXPECT_EQ(ps.particleCount(), 3);
}

TEST_F(ParticleSystemTest, DrawsFromItsOwnGeneratorNotTheGames) {
    World reference;
    // The first number of a fresh world. Had the system drawn from world.random(), the number read
    // after Play would be a later one.
    uint32_t expected = reference.random().Next();

    world.SetMeshesPictured(true);
    auto& a = AddSystem("Sparkle");
    a.burstCount = 20;
    a.shapeRadius = 1;
    a.spreadAngle = 90;
    world.Frame(kFrame);
    a.Play();
    EXPECT_EQ(world.random().Next(), expected);

    // An equal system under the same object name in a second world must give exactly the same
    // particles, though no seed is set here.
    World again;
    again.SetMeshesPictured(true);
    auto& b = again.CreateObject("Sparkle").AddComponent<ParticleSystem>();
    b.burstCount = 20;
    b.shapeRadius = 1;
    b.spreadAngle = 90;
    again.Frame(kFrame);
    b.Play();
    ASSERT_EQ(b.particleCount(), a.particleCount());
    for (int i = 0; i < a.particleCount(); ++i) {
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
        EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
    }
}

struct UndrawnCase {
    const char* name;
    bool looping;
    float emissionRate;
    int burstCount;
    int maxParticles;
    float shapeRadius;
};

class ParticleUndrawnTest : public ::testing::TestWithParam<UndrawnCase> {};

// With nothing to draw the world, particles only age: how many live, which die when, and whether the
// system plays are those of a drawn one to the bit, frame by frame, and its generator has moved on
// alike, so particles emitted once the world is drawn start where a drawn system's do.
TEST_P(ParticleUndrawnTest, KeepsTheLivesAndTheDrawsOfADrawnSystem) {
    const UndrawnCase& c = GetParam();
    World drawn, undrawn;
    drawn.SetMeshesPictured(true);
    ParticleSystem* systems[2];
    World* worlds[2] = {&drawn, &undrawn};
    for (int w = 0; w < 2; ++w) {
        auto& ps = worlds[w]->CreateObject("Spray").AddComponent<ParticleSystem>();
        ps.looping = c.looping;
        ps.duration = 0.4f;
        ps.emissionRate = c.emissionRate;
        ps.burstCount = c.burstCount;
        ps.maxParticles = c.maxParticles;
        ps.shapeRadius = c.shapeRadius;
        ps.startLifetime = 0.3f;
        ps.gravityModifier = 1;
        worlds[w]->Frame(kFrame);
        ps.Play();
        systems[w] = &ps;
    }
    int most = 0;
    for (int frame = 0; frame < 90; ++frame) {
        // Steps of 1, 1.5 and 2 frames in turn, so that ages are compared after unequal additions.
        float dt = kFrame * (1 + 0.5f * static_cast<float>(frame % 3)); // uneven frames
        for (int w = 0; w < 2; ++w) {
            systems[w]->transform().SetPosition({static_cast<float>(frame), 0, 0});
            worlds[w]->Frame(dt);
        }
        const ParticleSystem& a = *systems[0];
        const ParticleSystem& b = *systems[1];
        ASSERT_EQ(a.particleCount(), b.particleCount()) << "frame " << frame;
        most = std::max(most, a.particleCount());
        EXPECT_EQ(a.isPlaying(), b.isPlaying());
        EXPECT_EQ(a.isEmitting(), b.isEmitting());
        EXPECT_EQ(a.time(), b.time());
        for (int i = 0; i < a.particleCount(); ++i) {
            EXPECT_EQ(a.particles()[i].age, b.particles()[i].age);
            EXPECT_EQ(a.particles()[i].lifetime, b.particles()[i].lifetime);
        }
    }
    // Guards against comparing empty systems: at least the burst must have been alive, cut to the
    // pool size, which is 16 of 20 in FullPool.
    EXPECT_GE(most, std::min(c.burstCount, c.maxParticles));
    if (c.burstCount > c.maxParticles) {
        EXPECT_EQ(most, c.maxParticles); // the pool was met
    }

    // Drawn from now on: what it emits is placed as the drawn system places it, what it emitted
    // before stays unseen until it dies.
    undrawn.SetMeshesPictured(true);
    int placed = 0;
    // 20 frames are 0.333 s, longer than the 0.3 s lifetime, so the particles emitted undrawn are
    // gone by the last round.
    for (int frame = 0; frame < 20; ++frame) {
        for (int w = 0; w < 2; ++w) {
            systems[w]->Emit(2);
            worlds[w]->Frame(kFrame);
        }
        ASSERT_EQ(systems[0]->particleCount(), systems[1]->particleCount());
        placed = 0;
        for (int i = 0; i < systems[0]->particleCount(); ++i) {
            const Particle& a = systems[0]->particles()[i];
            const Particle& b = systems[1]->particles()[i];
            EXPECT_EQ(a.age, b.age);
            // Emitted while undrawn: it ages like its twin but has size 0 and no position worth
            // comparing.
            if (!b.placed) {
                EXPECT_EQ(b.size, 0.0f);
                continue;
            }
            ++placed;
            EXPECT_EQ(a.position, b.position);
            EXPECT_EQ(a.velocity, b.velocity);
            EXPECT_EQ(a.size, b.size);
            EXPECT_EQ(a.color, b.color);
        }
    }
    EXPECT_EQ(placed, systems[0]->particleCount()); // the unseen ones have all died
}

// Stream stays far below its pool, FullPool asks for 20 in a pool of 16, and OneShot stops
// emitting after one cycle. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleUndrawnTest,
                         ::testing::Values(UndrawnCase{"Stream", true, 200, 5, 1000, 0},
                                           UndrawnCase{"FullPool", true, 500, 20, 16, 0.5f},
                                           UndrawnCase{"OneShot", false, 100, 10, 100, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
