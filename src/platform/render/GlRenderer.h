#pragma once

#include "platform/core/FrameSystem.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

class Window;
class World;
struct Bitmap;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0; // meshes skipped as outside the view
};

// Draws the world's render state with OpenGL: every enabled camera in ascending depth, each
// showing the opaque meshes front to back, then the sky where nothing was drawn, then what is
// see-through (transparent meshes, particles, trails, lines, sprites, 3D text) back to front,
// lower sorting orders first; then the on-screen interface over it all, canvases in ascending
// sorting order, each in the order of its tree. It reads the state and never writes it; GL
// copies of meshes, pictures and text are kept between frames and let go when unused for a few
// seconds.
//
// Materials choose their look by shader: "Standard" (the default), "Ice", "Glass", "Glow",
// "Unlit", "Particle", "ParticleAdditive" and, for the scene's skybox, "Sky" (see Sky.h). Their
// settings: color ("_Color", which a renderer's property block overrides), texture,
// textureScale, transparent, and the floats "_Smoothness", "_Metallic", "_Rim", "_ScrollSpeed"
// (uv units per second of game time along v) and "_Additive", the colour "_EmissionColor".
//
// It needs a current GL context: Attach() to a window, shown or hidden. With the world's window
// flag set, Draw() paints the window every frame; Capture() paints an offscreen image at any
// time. GL objects live in the window's context: Detach() before the window closes.
class GlRenderer : public FrameSystem {
public:
    explicit GlRenderer(World& world);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    [[nodiscard]] int Order() const override { return 1 << 20; }
    void Draw() override;
    void SceneUnloaded() override;

    // Builds the programs in the window's context; false with `error` naming what failed.
    bool Attach(Window& window, std::string& error);
    void Detach();
    [[nodiscard]] bool attached() const;

    // The world as it stands, `width` x `height`, rows top first.
    bool Capture(int width, int height, Bitmap& out, std::string& error);
    // One frame into the framebuffer that is bound now.
    void Render(int width, int height);
    // Waits until the GL has finished drawing; a swap does not, offscreen. For timing.
    void Finish() const;
    // With `show` set, a frame drawn into the window is shown only once the next frame is
    // gathered, just before that frame draws, and each frame is flushed when drawn: a software
    // rasteriser's threads then finish one frame while this thread updates and gathers the next.
    // A frame shown a frame's update later suits only a swap that does not wait for the display.
    void ShowLate(std::function<void()> show);
    // Shows the frame drawn into the window and not yet shown, if there is one.
    void ShowDrawn();
    [[nodiscard]] const RenderStats& stats() const;

private:
    struct Impl;
    World& world_;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine
