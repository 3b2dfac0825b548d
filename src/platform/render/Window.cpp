#include "platform/render/Window.h"

#include "platform/core/SharedLibrary.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlLibrary.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace Engine {

namespace {

// Mesa's EGL and SDL's offscreen driver want a private runtime folder; a bare CI machine has none.
void EnsureRuntimeDirectory() {
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (current && *current && stat(current, &info) == 0 && S_ISDIR(info.st_mode)) return;
    // Made once for the process and removed when it ends.
    struct Made {
        std::string path;
        ~Made() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static Made made;
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "rimeway-runtime-XXXXXX").string();
    if (ec) return;
    if (mkdtemp(pattern.data())) {
        made.path = pattern;
        setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    }
}

bool IsHeadlessDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

#ifdef __EMSCRIPTEN__
// WebGL calls every renderer "WebKit WebGL"; the real name comes through an extension. Asked of a
// canvas of its own: the game's canvas keeps the first context made on it, samples and all.
// clang-format off
EM_JS(int, BrowserRendererIsSoftware, (), {
    var gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    var software = ['SwiftShader', 'llvmpipe', 'softpipe', 'swrast'];
    return software.some(function(word) { return name.indexOf(word) >= 0; }) ? 1 : 0;
});
// clang-format on
#endif

bool IsSoftwareRenderer() {
#ifdef __EMSCRIPTEN__
    return BrowserRendererIsSoftware() != 0;
#else
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string_view renderer = name ? name : "";
    return renderer.find("llvmpipe") != std::string_view::npos ||
           renderer.find("softpipe") != std::string_view::npos ||
           renderer.find("swrast") != std::string_view::npos;
#endif
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    std::string driver;
    std::string description;
    SDL_FingerID finger = 0;
    bool fingerDown = false;

    bool ownsVideo = false; // the one that quits SDL's video when it goes

    ~Impl() {
        Release();
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Release() {
        if (context) {
            GlContext::SetAlive(false);
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }

    // A window with a current context of the kind asked; false with `error` set when either fails.
    bool Create(const WindowSettings& settings, Uint32 flags, bool es, int samples, std::string& error) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        SDL_Window* made = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
        if (!made) {
            error = SDL_GetError();
            return false;
        }
        SDL_GLContext madeContext = SDL_GL_CreateContext(made);
        if (!madeContext) {
            error = SDL_GetError();
            SDL_DestroyWindow(made);
            return false;
        }
        window = made;
        context = madeContext;
        gles = es;
        GlContext::SetAlive(true);
        return true;
    }

    [[nodiscard]] Vec2 DrawableSize() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // Window points, y down, to drawable pixels, y up.
    [[nodiscard]] Vec2 FromPoints(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        Vec2 d = DrawableSize();
        float sx = d.x / static_cast<float>(std::max(ww, 1)), sy = d.y / static_cast<float>(std::max(wh, 1));
        return {(static_cast<float>(x) + 0.5f) * sx, d.y - (static_cast<float>(y) + 0.5f) * sy};
    }
    [[nodiscard]] Vec2 FromNormalised(float x, float y) const {
        Vec2 d = DrawableSize();
        return {x * d.x, (1 - y) * d.y};
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    EnsureRuntimeDirectory();
    // A hidden window on a machine with no display goes straight to the offscreen driver, rather
    // than letting SDL try the console's (which would take the screen over).
    bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (settings.hidden && noDisplay && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display could be opened: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->ownsVideo = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    impl->driver = driver ? driver : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (settings.requireDisplay && IsHeadlessDriver(impl->driver) && !(asked && impl->driver == asked)) {
        error = "no display could be opened (SDL fell back to its '" + impl->driver + "' driver)";
        return nullptr;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen && !settings.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Desktop core first; a phone-class driver may have only ES. Each window and context costs a
    // software rasteriser a large part of the launch, so the first is made without multisampling,
    // which every driver gives; only a renderer that is not a software one is asked again with it.
    std::string lastError = "no OpenGL context";
    for (bool gles : {false, true}) {
        if (impl->Create(settings, flags, gles, 0, lastError)) break;
    }
    // A browser's canvas keeps the context it was first given, so there it stays without.
    bool canRemake = true;
#ifdef __EMSCRIPTEN__
    canRemake = false;
#endif
    if (canRemake && impl->context && settings.multisamples > 0 && !IsSoftwareRenderer()) {
        Impl multisampled;
        std::string ignored;
        if (multisampled.Create(settings, flags, impl->gles, settings.multisamples, ignored)) {
            impl->Release();
            std::swap(impl->window, multisampled.window);
            std::swap(impl->context, multisampled.context);
            SDL_GL_MakeCurrent(impl->window, impl->context);
            GlContext::SetAlive(true);
        }
    }
    if (!impl->context) {
        error = "no OpenGL 3.3 or ES 3.0 context could be made: " + lastError;
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    if (!GlLibrary().Open()) {
        error = "the GL library could not be loaded: " + GlLibrary().Error();
        return nullptr;
    }
#endif
    auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    impl->description = (impl->gles ? "" : "OpenGL ") + text(GL_VERSION) + " on " + text(GL_RENDERER);
    SDL_GL_SetSwapInterval(settings.hidden ? 0 : 1);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

int Window::drawableWidth() const {
    return static_cast<int>(impl_->DrawableSize().x);
}

int Window::drawableHeight() const {
    return static_cast<int>(impl_->DrawableSize().y);
}

bool Window::gles() const {
    return impl_->gles;
}

const std::string& Window::driver() const {
    return impl_->driver;
}

const std::string& Window::description() const {
    return impl_->description;
}

void Window::PollEvents(std::vector<WindowEvent>& out) {
    using Kind = WindowEvent::Kind;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            out.push_back({Kind::Quit, {}});
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                out.push_back({Kind::Quit, {}});
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                out.push_back({Kind::Resized, impl_->DrawableSize()});
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                     e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                out.push_back({Kind::FocusLost, {}});
            break;
        case SDL_APP_WILLENTERBACKGROUND: // a phone call, the home button
            out.push_back({Kind::FocusLost, {}});
            break;
        // SDL also turns touches into mouse events; those carry SDL_TOUCH_MOUSEID and are skipped,
        // so a finger is one pointer and not two.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                out.push_back({Kind::PointerDown, impl_->FromPoints(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                out.push_back({Kind::PointerUp, impl_->FromPoints(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                out.push_back({Kind::PointerMove, impl_->FromPoints(e.motion.x, e.motion.y)});
            break;
        case SDL_FINGERDOWN:
            if (!impl_->fingerDown) {
                impl_->fingerDown = true;
                impl_->finger = e.tfinger.fingerId;
                out.push_back({Kind::PointerDown, impl_->FromNormalised(e.tfinger.x, e.tfinger.y)});
            }
            break;
        case SDL_FINGERMOTION:
            if (impl_->fingerDown && e.tfinger.fingerId == impl_->finger)
                out.push_back({Kind::PointerMove, impl_->FromNormalised(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_FINGERUP:
            if (impl_->fingerDown && e.tfinger.fingerId == impl_->finger) {
                impl_->fingerDown = false;
                out.push_back({Kind::PointerUp, impl_->FromNormalised(e.tfinger.x, e.tfinger.y)});
            }
            break;
        default:
            break;
        }
    }
}

void Window::Swap() {
    SDL_GL_SwapWindow(impl_->window);
}

bool Window::SetVsync(bool on) {
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

} // namespace Engine
