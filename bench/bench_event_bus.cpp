// The cost of one bus raise, and proof that it allocates nothing: this program replaces the
// global operator new to count every C++ heap allocation made while the raises run.
#include "core/EventManager.h"
#include "platform/core/World.h"

#include "app/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// What a progress bar does with the signal: keep the latest fraction per racer.
struct ProgressBar {
    float fill[2] = {0, 0};
    void ONProgressValueChange(int index, float f) { fill[index] = f; }
};

void BM_RaiseOnSetProgress(benchmark::State& state) {
    Engine::World world;
    Managers::EventManager& bus = Managers::EventManager::Instance();
    std::vector<ProgressBar> bars(static_cast<size_t>(state.range(0)));
    for (ProgressBar& bar : bars)
        bus.OnSetProgress.Subscribe(&bar, &ProgressBar::ONProgressValueChange);

    float progress = 0;
    long long before = static_cast<long long>(HeapAllocationCount());
    for (auto _ : state) {
        bus.ONOnSetProgress(0, progress);
        progress += 0.001f;
    }
    long long allocations = static_cast<long long>(HeapAllocationCount()) - before;
    benchmark::DoNotOptimize(bars.data());
    state.counters["allocs_per_raise"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["subscribers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RaiseOnSetProgress)->Arg(1)->Arg(10)->Arg(100);

} // namespace

BENCHMARK_MAIN();
