#include "app/Commands.h"
#include "app/Session.h"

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
    demo.bot = true;
    demo.seconds = 30;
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
// a sleep until the next frame is due so the target frame rate holds without spinning a core.
int RunPlay(const PlayOptions& options) {
    Engine::Signals::CatchStopRequests();
    Engine::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    settings.requireDisplay = true;
    std::string error;
    // Declared before the session, so the GL objects the world holds go while their context lives.
    std::unique_ptr<Engine::Window> window = Engine::Window::Open(settings, error);
    if (!window && !options.scene.empty()) {
        std::cerr << "rimeway: " << error << ": the dresser needs a window\n";
        return 1;
    }
    if (!window) return RunWithoutDisplay(options, error);

    SessionOptions run;
    run.seed = options.seed;
    run.tracePath = options.trace;
    run.dataDir = options.dataDir;
    run.scene = options.scene;
    run.width = window->drawableWidth();
    run.height = window->drawableHeight();
    run.realClock = true;
    run.soundDevice = true;
    Session session(run);
    if (int code = session.Open(error)) {
        std::cerr << "rimeway: " << error << "\n";
        return code;
    }
    Engine::World& world = session.world();
    Engine::Input& input = session.input();
    Engine::GlRenderer& renderer = world.System<Engine::GlRenderer>();
    if (!renderer.Attach(*window, error)) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }
    world.SetHasWindow(true);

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
        if (!session.Frame(static_cast<float>(dt))) break;
        window->Swap();

        int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        auto period =
            std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(1.0 / fps));
        due += period;
        // Far behind (a stall): start the rhythm again from now rather than rushing to catch up.
        if (WallClock::now() > due + period) due = WallClock::now();
        std::this_thread::sleep_until(due);
    }

    world.SetHasWindow(false);
    renderer.Detach();
    std::string closing;
    int code = session.Close(closing);
    if (code != 0) std::cerr << "rimeway: " << closing << "\n";
    return code;
}
