// One physics step of two skaters carrying their ragdolls as they do before a fall: six kinematic
// bones each, jointed, with trigger colliders, posed anew at every step, beside 120 pickups and a
// listening finish line ahead. Far from the line, and with the line under the skaters.

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

using namespace Engine;

namespace {

// Poses two chains of kinematic bones by hand and times the frame that follows. The Rigs
// constructor builds the skaters, the coins and the finish line, then runs one step so that the
// first frame falls outside the timing. Ride owns the position: it passes an absolute z to Step,
// advances it and wraps it within a stretch. The two benchmarks differ only in that stretch, one
// ending well short of the line and the other straddling it. The component here counts trigger
// entries, and both the skaters and the line carry one.
struct Listener : Component {
    int entries = 0;
    void OnTriggerEnter(Collider&) override { ++entries; }
};

class Rigs {
public:
    Rigs() : physics_(world_.System<PhysicsWorld>()) {
        for (int i = 0; i < 2; ++i) {
            Object& skater = world_.CreateObject("skater");
            skater.transform().SetPosition({i == 0 ? -4.0f : 4.0f, 1, 0});
            auto& body = skater.AddComponent<CapsuleCollider>();
            body.SetRadius(0.35f);
            body.SetHeight(1.6f);
            auto& rb = skater.AddComponent<Rigidbody>();
            rb.SetKinematic(true);
            skater.AddComponent<Listener>();
            skaters_[i] = &skater;
            // Each bone becomes the child of the one before it, so at rest they stand 0.25 apart,
            // from y = 1.25 up to 2.5.
            Transform* parent = &skater.transform();
            Rigidbody* above = nullptr;
            for (int b = 0; b < 6; ++b) {
                Object& bone = world_.CreateObject("bone", parent);
                bone.transform().SetLocalPosition({0, 0.25f, 0});
                auto& bonebody = bone.AddComponent<Rigidbody>();
                bonebody.SetKinematic(true);
                auto& shape = bone.AddComponent<CapsuleCollider>();
                shape.SetRadius(0.1f);
                shape.SetHeight(0.4f);
                shape.SetTrigger(true);
                // The first bone has no body above it and gets no joint, which leaves five joints
                // per skater. The anchor at -0.125 is halfway back to the previous bone, 0.25
                // below.
                if (above) {
                    auto& joint = bone.AddComponent<CharacterJoint>();
                    joint.SetConnectedBody(above);
                    joint.SetAnchor({0, -0.125f, 0});
                }
                bones_[i][b] = &bone;
                above = &bonebody;
                parent = &bone.transform();
            }
        }
        for (int i = 0; i < 120; ++i) {
            Object& coin = world_.CreateObject("coin");
            coin.transform().SetPosition(
                {i % 2 == 0 ? -4.0f : 4.0f, 2, 10.0f + 5.0f * static_cast<float>(i)});
            auto& ball = coin.AddComponent<SphereCollider>();
            ball.SetRadius(0.6f);
            ball.SetTrigger(true);
        }
        Object& line = world_.CreateObject("finish");
        line.transform().SetPosition({0, 2, kLine});
        auto& box = line.AddComponent<BoxCollider>();
        box.SetSize({16, 8, 1});
        box.SetTrigger(true);
        line.AddComponent<Listener>();
        Step(0);
    }

    // The skaters ride on at 15 metres a second while their bones swing.
    void Step(float z) {
        // Swings between -1 and 1, giving up to 10 degrees about x and 5 about z. Every bone gets
        // the same local turn, and being nested, each adds it to its parent's.
        float swing = std::sin(z);
        for (int i = 0; i < 2; ++i) {
            skaters_[i]->transform().SetPosition({i == 0 ? -4.0f : 4.0f, 1, z});
            for (Object* bone : bones_[i])
                bone->transform().SetLocalRotation(Quat::Euler({swing * 10, 0, swing * 5}));
        }
        world_.Frame(world_.time().fixedDeltaTime);
    }

    // Lies 95 past the last coin, at 10 + 5 * 119 = 605, so no coin is near when the skaters
    // cross.
    static constexpr float kLine = 700;

private:
    World world_;
    PhysicsWorld& physics_;
    std::array<Object*, 2> skaters_{};
    std::array<std::array<Object*, 6>, 2> bones_{};
};

void Ride(benchmark::State& state, float from, float length) {
    Rigs rigs;
    float z = from;
    for (auto _ : state) {
        rigs.Step(z);
        // At 0.3 a step, the 600 long stretch takes about 2000 steps before it starts over.
        z += 0.3f;
        if (z > from + length) z = from;
    }
}

void BM_RiggedStep(benchmark::State& state) {
    Ride(state, 0, 600);
}
BENCHMARK(BM_RiggedStep)->Unit(benchmark::kMicrosecond);

void BM_RiggedStepAtTheLine(benchmark::State& state) {
    // Runs from 699 to 701 in seven steps. The line's box spans 699.5 to 700.5 and a skater's
    // radius is 0.35, so at 699 the body is clear of it, at 699.3 it reaches in, and the jump back
    // from 700.8 takes it out again. Every pass therefore brings a new entry.
    Ride(state, Rigs::kLine - 1, 2);
}
BENCHMARK(BM_RiggedStepAtTheLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
