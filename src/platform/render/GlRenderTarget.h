#pragma once

namespace Engine {

struct Bitmap;

// An off-screen framebuffer with colour and depth, optionally multisampled; screenshots and the
// benchmark draw into it, so what they read does not depend on a window being visible.
class GlRenderTarget {
public:
    GlRenderTarget() = default;
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;
    ~GlRenderTarget();

    // False when the driver cannot make it (it then tries again without multisampling).
    bool Create(int width, int height, int samples);
    // Binds it for drawing.
    void Bind() const;
    // Resolves the samples and reads the pixels, rows top first.
    void Read(Bitmap& out) const;
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    void Release();

    unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
    unsigned resolveFramebuffer_ = 0, resolveColour_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0;
};

} // namespace Engine
