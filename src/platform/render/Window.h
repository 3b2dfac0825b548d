#pragma once

#include "platform/core/Vec2.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct WindowSettings {
    std::string title = "Rimeway";
    int width = 540; // screen points; the drawable may hold more pixels on a high-DPI screen
    int height = 960;
    bool fullscreen = false;
    // Never shown: screenshots, tests and benchmarks draw into it off screen.
    bool hidden = false;
    // SDL quietly falls back to its offscreen driver when no display opens; a played run asks for
    // a screen it can show, so it refuses that fallback unless SDL_VIDEODRIVER names it.
    bool requireDisplay = false;
    // 0 for none; dropped when the driver refuses it or draws in software, where it costs more
    // than it gives.
    int multisamples = 4;
};

// What the window reports between frames, in the game's terms.
struct WindowEvent {
    // FocusLost: the game went to the background (another window, minimised, a phone call).
    enum class Kind { Quit, PointerDown, PointerMove, PointerUp, Resized, FocusLost };
    Kind kind = Kind::Quit;
    Vec2 position; // drawable pixels, origin bottom left, y up; for Resized, the new drawable size
};

// One SDL window with its OpenGL context: 3.3 core where the driver has it, else OpenGL ES 3.0
// (both run on Mesa's software rasteriser, with or without a display). The context is current on
// the creating thread for the window's whole life; GL objects must go before the window does.
// Mouse and the first finger are one pointer; the other fingers are ignored.
class Window {
public:
    // Null with `error` set to one line when no window or context opens.
    [[nodiscard]] static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    [[nodiscard]] int drawableWidth() const;
    [[nodiscard]] int drawableHeight() const;
    // True on an OpenGL ES context, whose shaders take a precision line.
    [[nodiscard]] bool gles() const;
    // SDL's video driver: "x11", "wayland", "offscreen", ...
    [[nodiscard]] const std::string& driver() const;
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe", for logs and skips.
    [[nodiscard]] const std::string& description() const;

    // Appends what happened since the last call.
    void PollEvents(std::vector<WindowEvent>& out);
    // Shows the frame; with vertical sync it waits for the display. Offscreen it returns at once,
    // before drawing has finished.
    void Swap();
    // Asks for vertical sync; false when the driver cannot do it.
    bool SetVsync(bool on);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine
