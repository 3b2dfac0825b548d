// The interface of a level on its own: the game's canvas with the heads-up display, the summary,
// both end screens and the tutorial panel, read from their templates.
// BM_InterfaceFrame: a racing frame, both racers' progress raised on the bus as the racers do.
// BM_FailScreenOpen: a level end through the fail screen's fade, pop-ins and the leaderboard
// popup, 4 s of frames. Counters: allocs = heap allocations per frame (per opening for the second).
#include "app/AllocationCounter.h"
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/Summary.h"
#include "ui/TutorialController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Engine::Object;

struct Interface {
    Engine::World world;

    Interface() {
        Engine::PreferenceStore::CloseShared();
        Engine::PreferenceStore::Shared().SetInt("Tutorial", 1);
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        Engine::Prefab audio;
        std::string failure;
        if (!Engine::Prefab::Load("prefabs/AudioManager.json", audio, failure))
            throw std::runtime_error(failure);
        Engine::Instantiate(audio);
        Object& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>();
        canvas.AddComponent<Engine::GraphicRaycaster>();
        for (const char* name : {"Hud", "Summary", "SuccessScreen", "FailScreen", "Tutorial"}) {
            Engine::Prefab prefab;
            std::string error;
            if (!Engine::Prefab::Load(std::string("prefabs/ui/") + name + ".json", prefab, error))
                throw std::runtime_error(error);
            Engine::Instantiate(prefab, &canvas.transform());
        }
        world.Find("Canvas/Tutorial")->AddComponent<TutorialController>().tutorialDistances = {42};
        world.Find("Canvas/Summary")->AddComponent<Summary>();
        world.Frame(1.0f / 60);
    }
};

void BM_InterfaceFrame(benchmark::State& state) {
    Interface ui;
    auto& bus = Managers::EventManager::Instance();
    float progress = 0;
    long long before = static_cast<long long>(HeapAllocationCount());
    for (auto _ : state) {
        progress += 0.001f;
        bus.ONOnSetProgress(0, progress);
        bus.ONOnSetProgress(1, progress * 0.9f);
        ui.world.Frame(1.0f / 60);
    }
    long long allocations = static_cast<long long>(HeapAllocationCount()) - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMicrosecond);

void BM_FailScreenOpen(benchmark::State& state) {
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ui = std::make_unique<Interface>();
        Engine::Leaderboard::Instance().ResetForTests();
        state.ResumeTiming();
        long long before = static_cast<long long>(HeapAllocationCount());
        Managers::EventManager::Instance().OnONLevelEnd(false);
        for (int i = 0; i < 240; ++i)
            ui->world.Frame(1.0f / 60);
        allocations += static_cast<long long>(HeapAllocationCount()) - before;
        state.PauseTiming();
        ui.reset();
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FailScreenOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
