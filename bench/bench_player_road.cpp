// The player's ice road as a level places it: the rig template with its 240 control points,
// ribbon mesh and road collider, its racer, and the icicle pool.
// BM_GrowingStep: one growing step of the road alone (window shift, speed signal, front move,
// icicle when due, path rebuild with its mesh and collider), its slope swinging up and down.
// BM_RacingFrame: one 0.02 s frame of the racing level, physics and the racer included.
// Counters: allocs = heap allocations per iteration (0 once warm), points = control points.

#include "app/AllocationCounter.h"
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/spline/SplinePath.h"
#include "road/RoadHandler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Level {
    Engine::World world;
    RoadHandler* road = nullptr;
    Engine::SplinePath* path = nullptr;

    Level() {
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
        road = rig->GetComponent<RoadHandler>();
        path = rig->GetComponent<Engine::SplinePath>();
        world.Frame(0.02f);
        Managers::EventManager::Instance().OnONLevelStart();
        for (int i = 0; i < 300; ++i) // fills the icicle pool and warms every buffer
            world.Frame(0.02f);
    }
};

void BM_GrowingStep(benchmark::State& state) {
    Level level;
    int step = 0;
    uint64_t before = HeapAllocationCount();
    for (auto _ : state) {
        level.road->GenerateRoad(0.05f * std::sin(static_cast<float>(step++) * 0.05f));
        benchmark::DoNotOptimize(level.path->Length());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["points"] = level.path->pointCount();
}

void BM_RacingFrame(benchmark::State& state) {
    Level level;
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        level.world.Frame(0.02f);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["points"] = level.path->pointCount();
}

} // namespace

BENCHMARK(BM_GrowingStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RacingFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
