#include "app/Commands.h"
#include "app/Session.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Signals.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace {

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

// A played run: the window, the session in it and the events of a frame.
struct Played {
    // Declared before the session, so the GL objects the world holds go while their context lives.
    std::unique_ptr<Engine::Window> window;
    Session session;
    std::vector<Engine::WindowEvent> events;

    Played(std::unique_ptr<Engine::Window> w, SessionOptions options)
        : window(std::move(w)), session(std::move(options)) {}

    bool Frame(double seconds) {
        Engine::World& world = session.world();
        bool quit = false;
        events.clear();
        window->PollEvents(events);
        for (const Engine::WindowEvent& e : events)
            Deliver(e, world, session.input(), quit);
        if (quit) return false;
        if (!session.Frame(static_cast<float>(std::min(seconds, kLongestFrame)))) return false;
        window->Swap();
        return true;
    }

    int Close() {
        Engine::World& world = session.world();
        world.SetHasWindow(false);
        world.System<Engine::GlRenderer>().Detach();
        std::string error;
        int code = session.Close(error);
        if (code != 0) std::cerr << "rimeway: " << error << "\n";
        return code;
    }
};

} // namespace

// The played run: the real clock, the window's pointer, one drawn frame per displayed frame.
int RunPlay(const PlayOptions& options) {
    Engine::Signals::CatchStopRequests();
    Engine::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    settings.requireDisplay = true;
    std::string error;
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
    // Owned by the loop's functions: in the browser the loop outlives this call.
    auto played = std::make_shared<Played>(std::move(window), run);
    if (int code = played->session.Open(error)) {
        std::cerr << "rimeway: " << error << "\n";
        return code;
    }
    Engine::World& world = played->session.world();
    if (!world.System<Engine::GlRenderer>().Attach(*played->window, error)) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }
    world.SetHasWindow(true);

    auto code = std::make_shared<int>(0);
    Engine::FrameLoop loop;
    loop.frame = [played](double seconds) { return played->Frame(seconds); };
    loop.framesPerSecond = [played] {
        int fps = played->session.world().time().targetFrameRate;
        return fps > 0 ? fps : 60;
    };
    loop.finish = [played, code] { *code = played->Close(); };
    Engine::RunFrameLoop(std::move(loop));
    return *code;
}
