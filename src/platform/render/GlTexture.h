#pragma once

#include <cstdint>
#include <string>

namespace Engine {

struct Bitmap;

// A 2D RGBA texture with mipmaps, its rows bottom first as GL reads them. Lives only while its
// context does.
class GlTexture {
public:
    GlTexture() = default;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    ~GlTexture();

    // `rgba` holds width x height pixels, 4 bytes each. `repeat` tiles it, else edges clamp.
    void Create(int width, int height, const uint8_t* rgba, bool repeat, bool smooth = true);
    // A picture in memory, top row first as pictures are, placed so its top row is at v = 1.
    void Create(const Bitmap& picture, bool repeat);
    // A picture file (PNG, JPEG, ...), flipped so its top row is at v = 1.
    bool Load(const std::string& path, bool repeat, std::string& error);
    void Bind(int unit) const;
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] bool valid() const { return id_ != 0; }

private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace Engine
