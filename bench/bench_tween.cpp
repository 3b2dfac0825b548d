// The per-frame cost of running tweens and timed sequences, and the C++ heap allocations a
// steady frame makes with them (counted by replacing operator new): tweening must allocate
// nothing once started.
#include "platform/core/World.h"
#include "platform/sequence/Sequence.h"
#include "platform/sequence/Sequencer.h"
#include "platform/sequence/Tween.h"

#include "app/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Divides the allocations since before by the number of timed frames: 3000 over 1000 frames reads
// as 3. The caller must take before right ahead of its loop, or set-up is counted too.
void ReportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(static_cast<long long>(HeapAllocationCount()) - before),
                           benchmark::Counter::kAvgIterations);
}

// Moving obstacles and pulsing buttons: endless ping-pong tweens with eases and callbacks.
void BM_TweenFrame(benchmark::State& state) {
    Engine::World world;
    float sink = 0;
    for (int i = 0; i < state.range(0); ++i) {
        Engine::Object& object = world.CreateObject("Tweened" + std::to_string(i));
        // Deals the four kinds out evenly: 100 objects give 25 of each.
        switch (i % 4) {
        case 0:
            // With a finite loop count tweens would end during the run, and later frames would
            // have less to do.
            Engine::Tween::MoveLocalY(object, -5, 1)
                .SetEase(Engine::Ease::InOutQuad)
                .SetLoops(0, Engine::LoopType::PingPong);
            break;
        case 1:
            Engine::Tween::Scale(object, Vec3{1.2f, 1.2f, 1.2f}, 0.3f)
                .SetEase(Engine::Ease::OutElastic)
                .SetLoops(0, Engine::LoopType::PingPong);
            break;
        case 2:
            Engine::Tween::RotateZ(object, 15, 0.7f).SetEase(Engine::Ease::InOutSine).SetLoops(0);
            break;
        default:
            Engine::Tween::Value(object, 0, 1, 0.5f).SetLoops(0).OnUpdate([&sink](float v) { sink += v; });
            break;
        }
    }
    world.Frame(1.0f / 60); // the tweens begin: steady frames follow
    // Read after the first frame, so creating the objects and starting the tweens stay out of the
    // count.
    long long before = static_cast<long long>(HeapAllocationCount());
    for (auto _ : state)
        world.Frame(1.0f / 60);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(sink);
    state.counters["tweens"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Host : Engine::Component {};

// Never returns: it adds up t for about 30 frames at 1/60, waits a quarter second and starts over.
// It holds bare pointers, so world and sink must outlive its last resumption.
Engine::Sequence Fade(Engine::World* world, float* sink) {
    for (;;) {
        // The step is read after the sequence resumes, so t grows by the new frame's time.
        for (float t = 0; t <= 0.5f; t += world->time().deltaTime) {
            *sink += t;
            co_await Engine::NextFrame();
        }
        co_await Engine::WaitSeconds(0.25f);
    }
}

// The sequences start together and so wait together: about 30 busy frames, then about 15 idle
// ones. The reported time is the average over both.
void BM_SequenceFrame(benchmark::State& state) {
    Engine::World world;
    float sink = 0;
    for (int i = 0; i < state.range(0); ++i) {
        Host& host = world.CreateObject("Host" + std::to_string(i)).AddComponent<Host>();
        Engine::StartSequence(host, Fade(&world, &sink));
    }
    world.Frame(1.0f / 60);
    long long before = static_cast<long long>(HeapAllocationCount());
    for (auto _ : state)
        world.Frame(1.0f / 60);
    ReportAllocations(state, before);
    // Keeps the sums the sequences write from being optimised away.
    benchmark::DoNotOptimize(sink);
    state.counters["sequences"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SequenceFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
