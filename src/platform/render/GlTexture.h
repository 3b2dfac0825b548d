#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // The next mipmap level of `rgba`: each pixel the rounded mean of a 2 x 2 block (an odd last
    // row or column repeats its edge), max(width / 2, 1) x max(height / 2, 1) pixels.
    static void HalveInto(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);

private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace Engine
