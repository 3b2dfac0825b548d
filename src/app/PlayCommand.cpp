#include "app/Commands.h"
#include "app/Session.h"
#include "app/WindowStats.h"

#include "platform/core/Signals.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

// Frames longer than this (a dragged window, a debugger stop) count as this long, so the game
// does not leap ahead when it resumes.
constexpr double kLongestFrame = 0.25;

int RunWithoutDisplay(const PlayOptions& options, const std::string& why) {
    std::cerr << "rimeway: " << why << ": playing the headless demo with the bot instead\n";
    SessionOptions demo;
    demo.seed = options.seed;
    demo.tracePath = options.trace;
    demo.dataDir = options.dataDir;
    demo.width = options.width;
    demo.height = options.height;
    demo.level = options.level;
    demo.bot = true;
    demo.seconds = options.seconds > 0 ? options.seconds : 30;
    demo.levels = options.levels;
    return RunSim(demo, true);
}

void Deliver(const Engine::WindowEvent& event, Engine::World& world, Engine::Input& input, bool& quit) {
    using Kind = Engine::WindowEvent::Kind;
    Engine::PointerEvent pointer;
    // Stamped with the clock as it stands, so the coming frame applies it.
    pointer.time = world.time().unscaledTime;
    pointer.position = event.position;
    switch (event.kind) {
    case Kind::Quit:
        quit = true;
        return;
    case Kind::Resized:
        input.SetScreenSize(static_cast<int>(event.position.x), static_cast<int>(event.position.y));
        return;
    case Kind::PointerDown:
        pointer.kind = Engine::PointerEvent::Kind::Down;
        break;
    case Kind::PointerMove:
        pointer.kind = Engine::PointerEvent::Kind::Move;
        break;
    case Kind::PointerUp:
        pointer.kind = Engine::PointerEvent::Kind::Up;
        break;
    case Kind::FocusLost:
        pointer.kind = Engine::PointerEvent::Kind::FocusLost;
        break;
    }
    input.Queue(pointer);
}

} // namespace

// The played run: the real clock, the window's pointer, one drawn frame per displayed frame, and
// a sleep until the next frame is due so the target frame rate holds without spinning a core
// (uncapped: neither the sleep nor the wait for the display).
int RunPlay(const PlayOptions& options) {
    Engine::Signals::CatchStopRequests();
    Engine::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    settings.requireDisplay = true;
    SessionOptions run;
    run.seed = options.seed;
    run.tracePath = options.trace;
    run.dataDir = options.dataDir;
    run.scene = options.scene;
    run.width = options.width;
    run.height = options.height;
    run.level = options.level;
    run.bot = options.bot;
    run.seconds = options.seconds;
    run.levels = options.levels;
    run.realClock = true;
    run.soundDevice = true;

    // Declared before the session, so the GL objects the world holds go while their context lives.
    std::unique_ptr<Engine::Window> window;
    auto session = std::make_unique<Session>(run);
    // The content is read and the first scene built while this thread opens the window and loads
    // the GL driver: the two take about as long, and neither needs the other.
    std::string error, openError;
    int openCode = 0;
    std::thread opener([&] { openCode = session->Open(openError); });
    window = Engine::Window::Open(settings, error);
    opener.join();
    if (!window) {
        // The run never shows a frame: it ends as a run of none would.
        std::string ignored;
        if (openCode == 0) session->Close(ignored);
        session.reset();
        if (!options.scene.empty()) {
            std::cerr << "rimeway: " << error << ": the dresser needs a window\n";
            return 1;
        }
        return RunWithoutDisplay(options, error);
    }
    if (openCode != 0) {
        std::cerr << "rimeway: " << openError << "\n";
        return openCode;
    }
    Session& running = *session;
    Engine::World& world = running.world();
    Engine::Input& input = running.input();
    // A high-density screen has more pixels than points.
    input.SetScreenSize(window->drawableWidth(), window->drawableHeight());
    Engine::GlRenderer& renderer = world.System<Engine::GlRenderer>();
    if (!renderer.Attach(*window, error)) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }
    world.SetHasWindow(true);
    if (options.uncapped) window->SetVsync(false);

    // Static, as its buckets are too large for the stack.
    static WindowStats shown;
    std::vector<Engine::WindowEvent> events;
    auto last = WallClock::now();
    auto due = last;
    bool quit = false;
    while (!quit) {
        events.clear();
        window->PollEvents(events);
        for (const Engine::WindowEvent& e : events)
            Deliver(e, world, input, quit);
        if (quit) break;

        auto now = WallClock::now();
        double dt = std::min(std::chrono::duration<double>(now - last).count(), kLongestFrame);
        last = now;
        // The last frame is shown too, so a run of one frame shows one.
        bool more = running.Frame(static_cast<float>(dt));
        window->Swap();
        if (options.stats) {
            const SessionStats& figures = running.stats();
            bool racing = figures.levelStarted && figures.frames > figures.allocationsFromFrame;
            shown.Shown(WallClock::now(), racing, world.activeSceneIndex() > 0);
            if (racing && figures.frames % 60 == 0) shown.SampleMemory();
        }
        if (!more) break;
        if (options.uncapped) continue;

        int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        auto period =
            std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(1.0 / fps));
        due += period;
        // Far behind (a stall): start the rhythm again from now rather than rushing to catch up.
        if (WallClock::now() > due + period) due = WallClock::now();
        std::this_thread::sleep_until(due);
    }

    world.SetHasWindow(false);
    Engine::RenderStats drawn = renderer.stats();
    renderer.Detach();
    std::string closing;
    int code = running.Close(closing);
    if (code != 0) std::cerr << "rimeway: " << closing << "\n";
    if (options.stats) {
        running.PrintStats(std::cout);
        shown.Print(std::cout);
        std::cout << "last frame: " << drawn.drawCalls << " draws, " << drawn.triangles << " triangles, "
                  << drawn.culled << " meshes culled\n";
    }
    return code;
}
