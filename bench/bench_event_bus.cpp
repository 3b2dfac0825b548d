// The cost of one bus raise, and proof that it allocates nothing: this program replaces the
// global operator new to count every C++ heap allocation made while the raises run.
#include "core/EventManager.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long long> gAllocations{0};

void* CountedAlloc(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    auto alignment = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) return p;
    throw std::bad_alloc();
}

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
    long long before = gAllocations.load();
    for (auto _ : state) {
        bus.ONOnSetProgress(0, progress);
        progress += 0.001f;
    }
    long long allocations = gAllocations.load() - before;
    benchmark::DoNotOptimize(bars.data());
    state.counters["allocs_per_raise"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["subscribers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RaiseOnSetProgress)->Arg(1)->Arg(10)->Arg(100);

} // namespace

void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return CountedAlignedAlloc(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return CountedAlignedAlloc(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
