// One physics step of an ice road: 100 control points slide forward one slot, the front point
// moves ahead, and the path is rebuilt with its ribbon mesh and the mesh's collider, which the
// physics world then refits (as the first query or step after a rebuild does).
// BM_PathRebuild: the path alone; BM_RibbonRebuild: with the mesh; BM_RoadRebuild: the whole road.
// Without a window the ribbon lays only the top surface; the Drawn ones lay every face, as a
// windowed game does. Counters: allocs = heap allocations per rebuild (0 once warm), tris =
// collider triangles.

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

struct Setup {
    Part part;
    bool window = false;
};

struct Road {
    World world;
    SplinePath* path = nullptr;
    RoadRibbon* ribbon = nullptr;
    PhysicsWorld* physics = nullptr;
    std::vector<SplinePoint> points;
    int step = 0;

    explicit Road(Setup setup) {
        Part part = setup.part;
        world.SetHasWindow(setup.window);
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

    // The road's step: shift, move the front, rebuild.
    void Step() {
        int last = kPoints - 1;
        Vec3 front = path->GetPointWorld(last);
        // Keeps z small over millions of steps, where floats would lose the spacing.
        if (front.z > 1000) {
            path->GetPointsWorld(points);
            for (SplinePoint& p : points)
                p.position.z -= 1000;
            path->SetPointsWorld(points);
            front.z -= 1000;
        }
        path->ShiftPoints();
        front.y = std::clamp(front.y + 0.08f * std::sin(static_cast<float>(step) * 0.05f), 0.0f, 6.0f);
        front.z += kSpacing;
        ++step;
        path->SetPointWorld(last, front);
        path->Rebuild();
        if (physics) physics->SyncTransforms();
    }
};

void Run(benchmark::State& state, Setup setup) {
    Part part = setup.part;
    Road road(setup);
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
    Run(state, {Part::Path});
}
void BM_RibbonRebuild(benchmark::State& state) {
    Run(state, {Part::Ribbon});
}
void BM_RoadRebuild(benchmark::State& state) {
    Run(state, {Part::Road});
}
void BM_RibbonRebuildDrawn(benchmark::State& state) {
    Run(state, {Part::Ribbon, true});
}
void BM_RoadRebuildDrawn(benchmark::State& state) {
    Run(state, {Part::Road, true});
}

} // namespace

BENCHMARK(BM_PathRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RibbonRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoadRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RibbonRebuildDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoadRebuildDrawn)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
