// The player's ice road as a level places it: the rig template with its 240 control points,
// ribbon mesh and road collider, its racer, and the icicle pool.
// Each iteration is one frame of 0.02 s, so one physics step, after the level start.
// BM_RoadStep: the road alone, its racer switched off: the growing step (window shift, speed
// signal, front move, an icicle when due, path rebuild with its mesh and collider), the frame's
// smoothing, the collider's refit in the physics step and the icicles' growth.
// BM_RacingFrame: the same with the rig's racer riding it.
// BM_AnchorSurface: the anchor's search for the surface under a racer, at 64 places along the
// grown road (the frame runs it once per racer).
// Counters: allocs = heap allocations per iteration (0 once warm), points = control points.

#include "app/AllocationCounter.h"
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/spline/SplinePath.h"
#include "road/RoadAnchor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Level {
    Engine::World world;
    Engine::SplinePath* path = nullptr;

    explicit Level(bool withRacer) {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        Engine::Json scene = Engine::Json::parse(R"({"name": "road", "objects": [
            {"name": "EventManager", "components": [{"type": "EventManager"}]},
            {"prefab": "prefabs/AudioManager.json"},
            {"prefab": "prefabs/road/IcicleHandler.json"},
            {"prefab": "prefabs/road/PlayerRoad.json"}]})");
        std::string error;
        if (!Engine::SceneLoader::BuildSceneJson(world, scene, "bench", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        Engine::Object* rig = world.Find("PlayerRoad");
        path = rig->GetComponent<Engine::SplinePath>();
        if (!withRacer) rig->transform().GetChild(2)->object().SetActive(false);
        world.Frame(0.02f);
        Managers::EventManager::Instance().OnONLevelStart();
        for (int i = 0; i < 300; ++i) // fills the icicle pool and warms every buffer
            world.Frame(0.02f);
    }
};

void Run(benchmark::State& state, bool withRacer) {
    Level level(withRacer);
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        level.world.Frame(0.02f);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["points"] = level.path->pointCount();
}

void BM_RoadStep(benchmark::State& state) {
    Run(state, false);
}
void BM_RacingFrame(benchmark::State& state) {
    Run(state, true);
}

void BM_AnchorSurface(benchmark::State& state) {
    Level level(false);
    const Engine::SplinePath& path = *level.path;
    float tail = path.PositionAt(0).z, front = path.PositionAt(1).z;
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        for (int i = 0; i < 64; ++i)
            benchmark::DoNotOptimize(RoadAnchor::SurfaceAt(path, tail + (front - tail) * (i + 0.5f) / 64));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_AnchorSurface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoadStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RacingFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
