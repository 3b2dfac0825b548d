// The per-frame cost of the effect and camera state (particles, trails, animators, virtual
// cameras) and the C++ heap allocations a steady frame makes with them (counted by replacing
// operator new): once playing, none of them may allocate.
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"

#include "app/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void ReportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(static_cast<long long>(HeapAllocationCount()) - before),
                           benchmark::Counter::kAvgIterations);
}

constexpr float kFrame = 1.0f / 60;

// Road sparkles, boost and shine: looping emitters kept at their pool limit by a high rate.
void BM_ParticleFrame(benchmark::State& state) {
    Engine::World world;
    const int systems = 8;
    for (int i = 0; i < systems; ++i) {
        auto& ps = world.CreateObject("Effect" + std::to_string(i)).AddComponent<Engine::ParticleSystem>();
        ps.maxParticles = static_cast<int>(state.range(0)) / systems;
        ps.emissionRate = 1000;
        ps.startLifetime = 0.5f;
        ps.gravityModifier = 0.3f;
        ps.shapeRadius = 0.5f;
        ps.Play();
    }
    for (int i = 0; i < 60; ++i)
        world.Frame(kFrame); // pools fill up: steady frames follow
    long long before = static_cast<long long>(HeapAllocationCount());
    for (auto _ : state)
        world.Frame(kFrame);
    ReportAllocations(state, before);
    state.counters["particles"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParticleFrame)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Moves its object along the course, as the racers do.
struct Runner : Engine::Component {
    void Update() override { transform().Translate({0, 0.01f, 0.2f}); }
};

struct SkateCue : Engine::Component {
    int strides = 0;
    void OnStride() { ++strides; }
};

// One racer's worth of state: a skater striding with its sound cue, two blade trails, and a
// camera rig of four virtual cameras (two following with damping) on a blending brain.
void BM_RacerFrame(benchmark::State& state) {
    Engine::World world;
    Engine::Object& main = world.CreateObject("Main Camera");
    main.tag = "MainCamera";
    main.AddComponent<Engine::Camera>();
    main.AddComponent<Engine::CameraBrain>();

    Engine::Object& skater = world.CreateObject("Skater");
    skater.AddComponent<Runner>();
    for (const char* part : {"Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg"})
        world.CreateObject(part, &skater.transform());
    skater.SetActive(false);
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->bools = {"isMoving"};
    controller->states = {{"Idle", Engine::ClipPose::Idle, 2, true, 1, {}},
                          {"Skate", Engine::ClipPose::Stride, 0.8f, true, 1, {{0.3f, "OnStride"}}}};
    controller->transitions = {{"Idle", "Skate", {{"isMoving", true}}, false, 0.2f}};
    auto& anim = skater.AddComponent<Engine::Animator>();
    anim.controller = controller;
    auto& cue = skater.AddComponent<SkateCue>();
    skater.SetActive(true);
    anim.AddEventReceiver("OnStride", &cue, &SkateCue::OnStride);
    anim.SetBool("isMoving", true);
    for (const char* blade : {"LeftTrail", "RightTrail"})
        world.CreateObject(blade, &skater.transform()).AddComponent<Engine::TrailRenderer>().time = 0.3f;

    for (int i = 0; i < 4; ++i) {
        auto& cam = world.CreateObject("Cam" + std::to_string(i)).AddComponent<Engine::VirtualCamera>();
        cam.priority = i == 0 ? 25 : 5;
        if (i < 2) {
            cam.follow = skater.weak();
            cam.lookAt = skater.weak();
            cam.followDamping = {0.3f, 0.3f, 0.3f};
        }
    }
    auto* playing = world.FindObjectOfType<Engine::VirtualCamera>();
    for (int i = 0; i < 120; ++i)
        world.Frame(kFrame); // trails fill their rings: steady frames follow
    long long before = static_cast<long long>(HeapAllocationCount());
    int frame = 0;
    for (auto _ : state) {
        // A boost view now and then keeps the brain blending.
        if (++frame % 90 == 0) playing->priority = playing->priority == 25 ? 5 : 25;
        world.Frame(kFrame);
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(cue.strides);
}
BENCHMARK(BM_RacerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
