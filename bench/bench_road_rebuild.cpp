// One physics step of an ice road: 100 control points slide forward one slot, the front point
// moves ahead, and the path is rebuilt with its ribbon mesh and the mesh's collider, which the
// physics world then refits (as the first query or step after a rebuild does).
// BM_PathRebuild: the path alone; BM_RibbonRebuild: with the mesh; BM_RoadRebuild: the whole road.
// Counters: allocs = heap allocations per rebuild (0 once warm), tris = collider triangles.

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/spline/RoadRibbon.h"
#include "platform/spline/SplinePath.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> gAllocations{0};
}

// Kept out of line: inlined into this file's own news, g++ mistakes the pairing for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace Engine;

constexpr int kPoints = 100;
constexpr float kSpacing = 0.25f;

enum class Part { Path, Ribbon, Road };

struct Road {
    World world;
    SplinePath* path = nullptr;
    RoadRibbon* ribbon = nullptr;
    PhysicsWorld* physics = nullptr;
    std::vector<SplinePoint> points;
    int step = 0;

    explicit Road(Part part) {
        Object& road = world.CreateObject("Road");
        path = &road.AddComponent<SplinePath>();
        points.resize(kPoints);
        for (int i = 0; i < kPoints; ++i)
            points[static_cast<size_t>(i)].position = {0, 2, static_cast<float>(i) * kSpacing};
        path->SetPointsWorld(points);
        if (part != Part::Path) {
            Object& surface = world.CreateObject("Surface", &road.transform());
            surface.layer = 8;
            surface.SetActive(false); // wakes with its settings in place
            ribbon = &surface.AddComponent<RoadRibbon>();
            ribbon->collider = part == Part::Road;
            surface.SetActive(true);
        }
        if (part == Part::Road) physics = &world.System<PhysicsWorld>();
        path->Rebuild();
        for (int i = 0; i < 2 * kPoints; ++i) // settle into a wavy shape before measuring
            Step();
    }

    // The road's step: read, shift, move the front, write back, rebuild.
    void Step() {
        path->GetPointsWorld(points);
        // Keeps z small over millions of steps, where floats would lose the spacing.
        float back = points.back().position.z > 1000 ? 1000.0f : 0.0f;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            points[i].position = points[i + 1].position;
            points[i].position.z -= back;
        }
        Vec3& front = points.back().position;
        front.y = std::clamp(front.y + 0.08f * std::sin(static_cast<float>(step) * 0.05f), 0.0f, 6.0f);
        front.z += kSpacing - back;
        ++step;
        path->SetPointsWorld(points);
        path->Rebuild();
        if (physics) physics->SyncTransforms();
    }
};

void Run(benchmark::State& state, Part part) {
    Road road(part);
    long before = gAllocations.load();
    for (auto _ : state) {
        road.Step();
        benchmark::DoNotOptimize(road.path->Length());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                                                  benchmark::Counter::kAvgIterations);
    if (part == Part::Road)
        state.counters["tris"] = static_cast<double>(road.ribbon->surfaceIndexCount() / 3);
}

void BM_PathRebuild(benchmark::State& state) {
    Run(state, Part::Path);
}
void BM_RibbonRebuild(benchmark::State& state) {
    Run(state, Part::Ribbon);
}
void BM_RoadRebuild(benchmark::State& state) {
    Run(state, Part::Road);
}

} // namespace

BENCHMARK(BM_PathRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RibbonRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoadRebuild)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
