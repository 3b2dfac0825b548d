// What the frame asks of the scene many times over: whether an object is active (every component
// the loop ticks), the main camera (the bot, per obstacle it has not seen yet), the first component
// of a type (World::FindObjectOfType), a coin's spin (two Rotators per coin), and the world
// position and change count of an object deep in a tree (a ragdoll's bone, which the physics
// sync reads at every step), and of a whole tree after its root moved. Each reports
// the C++ heap allocations a call makes, which a race's frame must not.
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "track/Rotator.h"

#include "app/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Marker : Engine::Component {};

// A course's worth of objects: `roots` roots, each a chain `depth` deep with a leaf or two off
// each link, and the camera last, as a level's scene has it.
struct Course {
    Engine::World world;
    Engine::Object* deepest = nullptr;

    Course(int roots, int depth) {
        for (int r = 0; r < roots; ++r) {
            Engine::Object* parent = &world.CreateObject("Root" + std::to_string(r));
            for (int d = 0; d < depth; ++d) {
                world.CreateObject("Leaf", &parent->transform());
                parent = &world.CreateObject("Link", &parent->transform());
            }
            deepest = parent;
        }
        Engine::Object& camera = world.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<Engine::Camera>();
        world.CreateObject("Target").AddComponent<Marker>();
    }
};

void CountAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_ActiveInHierarchy(benchmark::State& state) {
    Course course(1, static_cast<int>(state.range(0)));
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(course.deepest->activeInHierarchy());
    CountAllocations(state, before);
}
BENCHMARK(BM_ActiveInHierarchy)->Arg(2)->Arg(8);

void BM_CameraMain(benchmark::State& state) {
    Course course(static_cast<int>(state.range(0)), 4);
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::Camera::Main(course.world));
    CountAllocations(state, before);
}
BENCHMARK(BM_CameraMain)->Arg(200);

void BM_FindObjectOfType(benchmark::State& state) {
    Course course(static_cast<int>(state.range(0)), 4);
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(course.world.FindObjectOfType<Marker>());
    CountAllocations(state, before);
}
BENCHMARK(BM_FindObjectOfType)->Arg(200)->Unit(benchmark::kMicrosecond);

// One frame of a course's coins, each spinning two children.
void BM_CoinSpins(benchmark::State& state) {
    Engine::World world;
    for (int i = 0; i < state.range(0); ++i) {
        Engine::Object& coin = world.CreateObject("Coin");
        for (const char* part : {"Face", "Emblem"}) {
            auto& spin = world.CreateObject(part, &coin.transform()).AddComponent<Utilities::Rotator>();
            spin.rotationVector = {0, 180, 0};
        }
    }
    world.Frame(1.0f / 60);
    uint64_t before = HeapAllocationCount();
    for (auto _ : state)
        world.Frame(1.0f / 60);
    CountAllocations(state, before);
}
BENCHMARK(BM_CoinSpins)->Arg(142)->Unit(benchmark::kMicrosecond);

void BM_DeepTransformReads(benchmark::State& state) {
    Course course(1, static_cast<int>(state.range(0)));
    const Engine::Transform& t = course.deepest->transform();
    uint64_t before = HeapAllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.position());
        benchmark::DoNotOptimize(t.changeCount());
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_DeepTransformReads)->Arg(8);

// A step of the physics sync over a moving figure: its root moves, then every object of its tree
// is read (world position, rotation and change count), twice, as a query's sync and the step's
// sync both read it.
void BM_MovedTreeReads(benchmark::State& state) {
    Course course(1, static_cast<int>(state.range(0)));
    Engine::Transform& root = course.world.SceneRoots().front()->transform();
    std::vector<const Engine::Transform*> tree;
    auto gather = [&](auto&& self, const Engine::Transform& t) -> void {
        tree.push_back(&t);
        for (const Engine::Transform* child : t.children())
            self(self, *child);
    };
    gather(gather, root);
    uint64_t before = HeapAllocationCount();
    float x = 0;
    for (auto _ : state) {
        root.SetLocalPosition({x += 0.01f, 0, 0});
        for (int pass = 0; pass < 2; ++pass)
            for (const Engine::Transform* t : tree) {
                benchmark::DoNotOptimize(t->position());
                benchmark::DoNotOptimize(t->rotation());
                benchmark::DoNotOptimize(t->changeCount());
            }
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MovedTreeReads)->Arg(8);

} // namespace

BENCHMARK_MAIN();
