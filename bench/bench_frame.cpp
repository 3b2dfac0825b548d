// The cost of one World::Frame over 1,000 objects whose components each do a little per-frame
// work, and the C++ heap allocations a steady frame makes (counted by replacing operator new).
#include "platform/core/World.h"

#include "app/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Bobs its object up and down along a sine, as a prop might.
struct Bobber : Engine::Component {
    float phase = 0;
    void Update() override {
        phase += 2.0f * world().time().deltaTime;
        Vec3 p = transform().localPosition();
        p.y = 0.5f * std::sin(phase);
        transform().SetLocalPosition(p);
    }
};

void BM_Frame(benchmark::State& state) {
    Engine::World world;
    for (int i = 0; i < state.range(0); ++i) {
        Engine::Object& object = world.CreateObject("Prop" + std::to_string(i));
        object.transform().SetLocalPosition({0, 0, static_cast<float>(i)});
        object.AddComponent<Bobber>().phase = 0.01f * static_cast<float>(i);
    }
    world.Frame(1.0f / 60); // runs the starts, so the timed frames are steady ones

    long long before = static_cast<long long>(HeapAllocationCount());
    for (auto _ : state)
        world.Frame(1.0f / 60);
    long long allocations = static_cast<long long>(HeapAllocationCount()) - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
