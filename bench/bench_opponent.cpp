// The opponent as a level places it: its rig template (road of 240 control points with ribbon
// mesh and collider, the racer with its figure, trails and label), the name generator and the
// icicle pool. Each iteration is one frame of 0.02 s, so one physics step, after the level start.
// BM_CheckObstacles: the AI's sweep alone, with the box empty or an obstacle in it.
// BM_OpponentFrame: the whole rig racing, with the box empty or an obstacle held in it.
// Counters: allocs = heap allocations per iteration (0 once warm).

#include "app/AllocationCounter.h"
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "opponent/OpponentRoadHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Level {
    Engine::World world;
    OpponentRoadHandler* road = nullptr;
    Engine::Object* racer = nullptr;
    Engine::Object* bar = nullptr;

    explicit Level(bool obstacle) {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        Engine::Json scene = Engine::Json::parse(R"({"name": "opponent", "objects": [
            {"name": "EventManager", "components": [{"type": "EventManager"}]},
            {"prefab": "prefabs/AudioManager.json"},
            {"prefab": "prefabs/road/IcicleHandler.json"},
            {"prefab": "prefabs/opponent/NameGenerator.json"},
            {"prefab": "prefabs/opponent/OpponentRoad.json"}]})");
        std::string error;
        if (!Engine::SceneLoader::BuildSceneJson(world, scene, "bench", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        Engine::Object* rig = world.Find("OpponentRoad");
        road = rig->GetComponent<OpponentRoadHandler>();
        racer = &rig->transform().GetChild(2)->object();
        if (obstacle) {
            Engine::Object& parent = world.CreateObject("Obstacle");
            parent.AddComponent<ObstacleParent>();
            bar = &world.CreateObject("Bar", &parent.transform());
            bar->layer = 8;
            auto& box = bar->AddComponent<Engine::BoxCollider>();
            box.SetTrigger(true);
            box.SetSize({6, 1, 1});
            bar->AddComponent<Obstacle>();
        }
        world.Frame(0.02f);
        Managers::EventManager::Instance().OnONLevelStart();
        for (int i = 0; i < 300; ++i) // fills the icicle pool and warms every buffer
            Frame();
    }

    // Keeps the obstacle 12 units ahead of the racer and a little above it: seen, never met.
    void Frame() {
        if (bar) bar->transform().SetPosition(racer->transform().position() + Vec3{0, 1, 12});
        world.Frame(0.02f);
    }
};

void Count(benchmark::State& state, uint64_t before) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_CheckObstacles(benchmark::State& state) {
    Level level(state.range(0) != 0);
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        level.road->CheckObstacles();
    Count(state, before);
}
BENCHMARK(BM_CheckObstacles)->ArgName("obstacle")->Arg(0)->Arg(1);

void BM_OpponentFrame(benchmark::State& state) {
    Level level(state.range(0) != 0);
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        level.Frame();
    Count(state, before);
}
BENCHMARK(BM_OpponentFrame)->ArgName("obstacle")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
