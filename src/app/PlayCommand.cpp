#include "app/Commands.h"
#include "app/Session.h"
#include "app/WindowStats.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Signals.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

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

// A played run: the window, the session in it, the events of a frame and, with --stats, the
// figures of the drawn frames.
struct Played {
    // Declared before the session, so the GL objects the world holds go while their context lives.
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Session> session;
    std::vector<Engine::WindowEvent> events;
    bool stats = false;
    bool showLate = false; // the renderer shows each frame once the next is gathered

    // Static storage, as its buckets are too large for the stack.
    static WindowStats& Shown() {
        static WindowStats shown;
        return shown;
    }

    bool Frame(double seconds) {
        Engine::World& world = session->world();
        bool quit = false;
        events.clear();
        window->PollEvents(events);
        for (const Engine::WindowEvent& e : events)
            Deliver(e, world, session->input(), quit);
        if (quit) return false;
        // The last frame is shown too, so a run of one frame shows one.
        bool more = session->Frame(static_cast<float>(std::min(seconds, kLongestFrame)));
        // The first frame is shown at once, as nothing was drawn before it to overlap with.
        if (!showLate)
            window->Swap();
        else if (session->stats().frames == 1)
            world.System<Engine::GlRenderer>().ShowDrawn();
        if (stats) {
            const SessionStats& figures = session->stats();
            bool racing = figures.levelStarted && figures.frames > figures.allocationsFromFrame;
            Shown().Shown(WallClock::now(), racing, world.activeSceneIndex() > 0);
            if (racing && figures.frames % 60 == 0) Shown().SampleMemory();
        }
        return more;
    }

    int Close() {
        Engine::World& world = session->world();
        world.SetHasWindow(false);
        Engine::GlRenderer& renderer = world.System<Engine::GlRenderer>();
        Engine::RenderStats drawn = renderer.stats();
        renderer.ShowDrawn();
        renderer.Detach();
        std::string error;
        int code = session->Close(error);
        if (code != 0) std::cerr << "rimeway: " << error << "\n";
        if (stats) {
            session->PrintStats(std::cout);
            Shown().Print(std::cout);
            std::cout << "last frame: " << drawn.drawCalls << " draws, " << drawn.triangles << " triangles, "
                      << drawn.culled << " meshes culled\n";
        }
        return code;
    }
};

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

    // Owned by the loop's functions: in the browser the loop outlives this call.
    auto played = std::make_shared<Played>();
    played->stats = options.stats;
    played->session = std::make_unique<Session>(run);
    // The first scene is built before the window is known to exist: what it spawns (falling snow,
    // say) is laid out for drawing from the start, as a window is what this run is for.
    played->session->world().SetMeshesPictured(true);
    std::string error, openError;
    int openCode = 0;
    bool opened = false;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the window first, then the content.
    played->window = Engine::Window::Open(settings, error);
    if (played->window) {
        openCode = played->session->Open(openError);
        opened = true;
    }
#else
    // The content is read and the first scene built while this thread opens the window and loads
    // the GL driver: the two take about as long, and neither needs the other.
    std::thread opener([&] { openCode = played->session->Open(openError); });
    played->window = Engine::Window::Open(settings, error);
    opener.join();
    opened = true;
#endif
    if (!played->window) {
        // The run never shows a frame: it ends as a run of none would.
        std::string ignored;
        if (opened && openCode == 0) played->session->Close(ignored);
        played.reset();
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
    Engine::World& world = played->session->world();
    // A high-density screen has more pixels than points.
    played->session->input().SetScreenSize(played->window->drawableWidth(), played->window->drawableHeight());
    if (!world.System<Engine::GlRenderer>().Attach(*played->window, error)) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }
    world.SetHasWindow(true);
    if (options.uncapped) {
        played->window->SetVsync(false);
#ifndef __EMSCRIPTEN__
        // Without vertical sync a swap does not wait for the display, so showing a frame after the
        // next one's update costs a player that update's time, not a displayed frame.
        played->showLate = true;
        world.System<Engine::GlRenderer>().ShowLate([window = played->window.get()] { window->Swap(); });
#endif
    }

    auto code = std::make_shared<int>(0);
    Engine::FrameLoop loop;
    loop.frame = [played](double seconds) { return played->Frame(seconds); };
    loop.framesPerSecond = [played, uncapped = options.uncapped] {
        if (uncapped) return 0;
        int fps = played->session->world().time().targetFrameRate;
        return fps > 0 ? fps : 60;
    };
    loop.finish = [played, code] { *code = played->Close(); };
    Engine::RunFrameLoop(std::move(loop));
    return *code;
}
