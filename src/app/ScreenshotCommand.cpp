#include "app/Commands.h"
#include "app/Session.h"

#include "platform/core/Content.h"
#include "platform/core/Signals.h"
#include "platform/core/World.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

// The run is the headless one, fixed 1/60 s frames and all, so a picture is the same on every
// machine; only the last frame is drawn, off screen, into a hidden window's context. With no
// display SDL's offscreen driver gives that context through EGL.
int RunScreenshot(const ScreenshotOptions& options) {
    Engine::Signals::CatchStopRequests();
    Engine::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.hidden = true;
    std::string error;
    // A scene outside the content is bad usage: said before any window opens.
    if (std::string path; !options.scene.empty() && !Engine::Content::Resolve(options.scene, path, error)) {
        std::cerr << "rimeway: --scene " << error << "\n";
        return 2;
    }
    // Declared before the session, so the GL objects the world holds go while their context lives.
    std::unique_ptr<Engine::Window> window = Engine::Window::Open(settings, error);
    if (!window) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }

    SessionOptions run;
    run.level = options.level;
    run.scene = options.scene;
    run.seed = options.seed;
    run.inputFile = options.input;
    run.bot = options.bot;
    run.dataDir = options.dataDir;
    run.width = options.width;
    run.height = options.height;
    // At least one frame, so every component has started and the cameras have placed themselves.
    run.seconds = std::max(options.at, static_cast<double>(Session::kFixedFrameTime));
    Session session(run);
    session.world().SetMeshesPictured(true);
    if (int code = session.Open(error)) {
        std::cerr << "rimeway: " << error << "\n";
        return code;
    }
    Engine::GlRenderer& renderer = session.world().System<Engine::GlRenderer>();
    if (!renderer.Attach(*window, error)) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }
    while (session.Frame(Session::kFixedFrameTime)) {
    }
    if (!session.world().failure().empty() || Engine::Signals::StopRequested()) {
        // A run that broke down or was stopped leaves no picture, only its reason.
        int code = session.Close(error);
        std::cerr << "rimeway: " << error << "\n";
        return code;
    }

    Engine::Bitmap picture;
    bool shot = renderer.Capture(options.width, options.height, picture, error) &&
                Engine::Screenshot::WritePng(picture, options.out, error);
    renderer.Detach();
    if (!shot) {
        std::cerr << "rimeway: " << error << "\n";
        return 1;
    }
    std::string closing;
    if (int code = session.Close(closing)) {
        std::cerr << "rimeway: " << closing << "\n";
        return code;
    }
    return 0;
}
