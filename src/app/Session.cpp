/*
 * Carries one run of the game from its options to an exit code, keeping figures on the way. Open
 * checks the options, sets up the process-wide clock, sound, preferences and analytics, and loads
 * the first scene. Frame then steps the world and judges after the step whether the run is over,
 * and Close settles the figures, quits the world and picks the exit code. The calls share the
 * State, which also listens to the event bus and so hears of level starts and ends while the world
 * is stepping.
 */
#include "app/Session.h"

#include "app/AllocationCounter.h"
#include "app/Bot.h"
#include "app/GameComponents.h"
#include "app/LevelReport.h"
#include "core/EventManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Clock.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/Files.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Signals.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/services/AnalyticsService.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/PreferenceStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <ostream>

namespace {

using WallClock = std::chrono::steady_clock;

double MicrosBetween(WallClock::time_point from, WallClock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Tells a scene that fails to build, which is bad content, from a failure of the running game.
class SceneLoadWatch : public Engine::FrameSystem {
public:
    explicit SceneLoadWatch(Engine::World& world) : world_(world) {}
    // A failure found later in the same frame is put down to the new scene, but not one that was
    // already there when the old scene went.
    void SceneUnloaded() override {
        loading = true;
        failedBefore = !world_.failure().empty();
    }
    bool loading = false;
    bool failedBefore = false;

private:
    Engine::World& world_;
};

bool IsBusEvent(std::string_view name) {
    // A bus that is never attached to the world: only its event table is read.
    Managers::EventManager table;
    bool found = false;
    table.ForEachEvent([&](const auto& event) { found = found || event.name() == name; });
    return found;
}

} // namespace

struct Session::State : Managers::RaiseListener {
    // Only takes notes, in the middle of a step: Session::Frame acts on them once the world has
    // finished the frame.
    void Raised(std::string_view eventName) override {
        if (eventName == untilEvent) untilRaised = true;
        if (eventName == "ONLevelStart") levelStartRaised = true;
        if (eventName == "ONLevelEnd") ++levelEnds;
    }

    std::string untilEvent;
    LevelReport report; // printed when the run counts level ends
    bool untilRaised = false;
    bool levelStartRaised = false;
    int levelEnds = 0;

    Engine::World world;
    Engine::ScriptedInput script;
    SceneLoadWatch* sceneWatch = nullptr;
    WallClock::time_point runStart;
    bool open = false;
    bool over = false;
    bool contentFailure = false;
    bool sceneLoadedLastFrame = false;
    int stopSignal = 0;
};

Session::Session(SessionOptions options) : options_(std::move(options)), state_(std::make_unique<State>()) {}

// The order matters: the listener goes first, as it points into the State, and the world goes
// next, while the preference store and analytics are still open to whatever its teardown writes.
Session::~Session() {
    Managers::EventManager::SetRaiseListener(nullptr);
    state_.reset();
    Engine::PreferenceStore::CloseShared();
    Engine::AnalyticsService::Shared().Close();
}

Engine::World& Session::world() {
    return state_->world;
}

Engine::Input& Session::input() {
    return state_->world.System<Engine::Input>();
}

// The options are checked before the data folder is opened, so a bad one is refused without
// touching the player's preferences. A failure anywhere leaves open false, and Frame then refuses
// to run.
int Session::Open(std::string& error) {
    Engine::World& world = state_->world;
    Engine::Clock::SetMode(options_.realClock ? Engine::Clock::Mode::Real : Engine::Clock::Mode::Fixed);
    if (options_.soundDevice)
        Engine::AudioSystem::Configure(Engine::AudioSystem::Output::Device);
    else if (!options_.audioOut.empty())
        Engine::AudioSystem::Configure(Engine::AudioSystem::Output::Loopback, options_.audioOut);
    else
        Engine::AudioSystem::Configure(Engine::AudioSystem::Output::None);
    RegisterAllComponents(Engine::ComponentRegistry::Instance());
    world.random().Seed(options_.seed);

    if (!options_.untilEvent.empty() && !IsBusEvent(options_.untilEvent)) {
        error = "--until " + options_.untilEvent + ": not an event of the bus";
        return 2;
    }
    if (!options_.inputFile.empty() && !state_->script.Load(options_.inputFile, error)) return 2;
    if (!Engine::SceneLoader::UseBuildList(world, error)) return 2;
    if (!options_.scene.empty()) {
        std::string path;
        if (!Engine::Content::Resolve(options_.scene, path, error)) {
            error = "--scene " + error;
            return 2;
        }
        // Replaces the source of build index 1 once the build list is in; the index opened first
        // still comes from level alone. The path is copied, as the loader outlives this block.
        world.SetSceneSource(1, [path](Engine::World& w, int, std::string& err) {
            return Engine::SceneLoader::BuildScene(w, path, err);
        });
    }
    int first = options_.level < 0 ? 0 : options_.level;
    if (first >= world.sceneCount()) {
        error = "--level " + std::to_string(first) + ": no scene with that build index (the build list has " +
                std::to_string(world.sceneCount()) + ")";
        return 2;
    }
    if (!options_.tracePath.empty() && !world.trace().Open(options_.tracePath, error)) return 2;
    if (!options_.audioOut.empty() && !Engine::WriteFileChecked(options_.audioOut, "", 0, error)) {
        // Told now, not after the whole run.
        error = "--audio-out " + error;
        return 1;
    }
    std::string dataDir = Engine::DataDirectory::Resolve(options_.dataDir);
    Engine::PreferenceStore::Open(dataDir);
    Engine::AnalyticsService::Shared().Open(dataDir);

    Engine::Input& pointer = input();
    pointer.SetScreenSize(options_.width, options_.height);
    state_->script.QueueAll(pointer);
    if (options_.bot) world.System<Bot>();
    state_->sceneWatch = &world.System<SceneLoadWatch>();
    state_->untilEvent = options_.untilEvent;
    // Set before the first scene loads, so an event raised while it wakes is noted and counts at
    // the end of the first frame.
    Managers::EventManager::SetRaiseListener(state_.get());

    if (!world.LoadSceneNow(first, error)) return 2;
    if (!world.failure().empty()) {
        // A template or a component of the scene failed while the scene woke up.
        error = world.failure();
        return 2;
    }
    state_->open = true;
    state_->runStart = WallClock::now();
    // The first scene came in outside Frame, which attaches the report only to scenes loaded
    // during its own step.
    if (options_.levels > 0) state_->report.Attach();
    return 0;
}

bool Session::Frame(float unscaledDeltaTime) {
    if (!state_->open || state_->over) return false;
    Engine::World& world = state_->world;
    SceneLoadWatch& watch = *state_->sceneWatch;
    watch.loading = false;

    auto begin = WallClock::now();
    world.Frame(unscaledDeltaTime);
    auto end = WallClock::now();
    // Each frame's lines go out with it, so a kill loses at most the frame in progress.
    world.trace().Flush();

    double micros = MicrosBetween(begin, end);
    ++stats_.frames;
    stats_.totalFrameMicros += micros;
    stats_.worstFrameMicros = std::max(stats_.worstFrameMicros, micros);
    // Until a level starts, the count restarts once a scene is in: after the frame that ran its
    // starts, the one after its load (the first scene loads before the first frame).
    bool sceneSettled = stats_.frames == 1 || state_->sceneLoadedLastFrame;
    // Overwritten only after sceneSettled has read the previous frame's value. A scene loaded
    // during frame 10 thus restarts the count at the end of frame 11.
    state_->sceneLoadedLastFrame = watch.loading;
    if (options_.levels > 0) {
        state_->report.AfterFrame(world, std::cout);
        if (watch.loading && world.failure().empty()) state_->report.Attach();
    }
    // Once a level has started the baseline stays put: a start raised in frame 200 fixes it there,
    // and later scene loads do not move it.
    if (!stats_.levelStarted && (sceneSettled || state_->levelStartRaised)) {
        stats_.levelStarted = state_->levelStartRaised;
        stats_.allocationsFromFrame = stats_.frames;
        stats_.allocationsAtBaseline = HeapAllocationCount();
    }

    // The first cause that matches wins and shapes what Close reports: a frame that both fails and
    // catches a signal counts as failed, with no signal kept.
    if (!world.failure().empty()) {
        state_->contentFailure = watch.loading && !watch.failedBefore;
        state_->over = true;
    } else if (world.quitRequested()) {
        state_->over = true;
    } else if (Engine::Signals::StopRequested() != 0) {
        state_->stopSignal = Engine::Signals::StopRequested();
        state_->over = true;
    } else if (state_->untilRaised || (options_.levels > 0 && state_->levelEnds >= options_.levels)) {
        // One frame may raise several level ends, so the count can pass the limit without ever
        // equalling it.
        state_->over = true;
    } else if (options_.seconds > 0 && world.time().unscaledTime + 1e-6 >= options_.seconds) {
        // The allowance absorbs rounding in the summed frame times: with seconds at 0.5, a clock
        // at 0.4999995 ends the run instead of adding a frame.
        state_->over = true;
    }
    return !state_->over;
}

int Session::Close(std::string& error) {
    Engine::World& world = state_->world;
    // Taken before Quit, so the work of the quit callbacks stays out of the figures.
    if (state_->open) {
        stats_.wallSeconds = std::chrono::duration<double>(WallClock::now() - state_->runStart).count();
        stats_.physicsSteps = world.time().physicsStepCount;
        stats_.gameSeconds = world.time().time;
        stats_.allocationsSinceBaseline = HeapAllocationCount() - stats_.allocationsAtBaseline;
    }
    int code = 0;
    // A failed world gets no quit callbacks. The failure is read again afterwards, to catch one
    // that arises during Quit.
    if (world.failure().empty()) world.Quit();
    if (!world.failure().empty()) {
        error = world.failure();
        code = state_->contentFailure ? 2 : 1;
    }
    // Every file the run writes is checked: a write that fails is a failed run.
    std::string audioError, traceError;
    bool audioWritten = !state_->open || options_.audioOut.empty() ||
                        world.System<Engine::AudioSystem>().WriteWav(audioError);
    bool traceWritten = world.trace().Close(traceError);
    // An earlier failure keeps its own message and code; of the two files, the sound's error is
    // told before the trace's.
    if (code == 0 && !(audioWritten && traceWritten)) {
        error = audioWritten ? traceError : audioError;
        code = 1;
    }
    // A signal turns an otherwise good run into exit code 1 but does not hide a failure found
    // above.
    if (state_->stopSignal != 0 && code == 0) {
        error = std::string("stopped by ") + Engine::Signals::Name(state_->stopSignal) + " after " +
                std::to_string(stats_.frames) + " frames";
        code = 1;
    }
    return code;
}

int Session::RunHeadless(std::string& error) {
    if (int code = Open(error)) return code;
    while (Frame(kFixedFrameTime)) {
    }
    if (options_.levels > 0) state_->report.PrintTotal(std::cout);
    return Close(error);
}

void Session::PrintStats(std::ostream& out) const {
    // Frames after the baseline: 1000 frames with the baseline at 200 leave 800, so 1600
    // allocations print as 2.00. A baseline on the last frame leaves none, and the average prints
    // as 0.00.
    int64_t measured = stats_.frames - stats_.allocationsFromFrame;
    char line[160];
    auto put = [&](const char* label, const char* format, auto value) {
        std::snprintf(line, sizeof line, format, value);
        out << label << ": " << line << '\n';
    };
    put("frames", "%lld", static_cast<long long>(stats_.frames));
    put("physics steps", "%lld", static_cast<long long>(stats_.physicsSteps));
    put("game seconds", "%.3f", stats_.gameSeconds);
    put("wall seconds", "%.3f", stats_.wallSeconds);
    // Both times are filled in by Close; 60 game seconds in 2 wall seconds print as 30.0.
    put("game/wall ratio", "%.1f", stats_.wallSeconds > 0 ? stats_.gameSeconds / stats_.wallSeconds : 0.0);
    put("mean frame us", "%.1f", stats_.frames ? stats_.totalFrameMicros / stats_.frames : 0.0);
    put("worst frame us", "%.1f", stats_.worstFrameMicros);
    std::snprintf(line, sizeof line, "%.2f (%llu over %lld frames after %s)",
                  measured > 0 ? static_cast<double>(stats_.allocationsSinceBaseline) / measured : 0.0,
                  static_cast<unsigned long long>(stats_.allocationsSinceBaseline),
                  static_cast<long long>(measured),
                  stats_.levelStarted ? "the level start" : "the last scene load, no level started");
    out << "allocations per frame: " << line << '\n';
    put("allocations before", "%llu", static_cast<unsigned long long>(stats_.allocationsAtBaseline));
}
