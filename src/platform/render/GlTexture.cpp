/*
 * Uploads pictures as GL textures and owns the texture name. Load decodes a file and the Bitmap
 * overload flips a picture in memory; both end in the Create that takes raw pixels, which uploads
 * them and sets wrapping and filtering. For smooth textures it also builds the smaller levels with
 * HalveInto. Creating again reuses the same GL name, and the texture stays bound to the active
 * unit afterwards.
 */
#include "platform/render/GlTexture.h"

#include "platform/core/Files.h"
#include "platform/render/Bitmap.h"
#include "platform/render/GlContext.h"

#include "platform/render/GlApi.h"
#include <stb/stb_image.h>

#include <algorithm>
#include <vector>

namespace Engine {

GlTexture::~GlTexture() {
    if (id_ && GlContext::alive()) glDeleteTextures(1, &id_);
}

void GlTexture::HalveInto(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The clamp serves a side that is down to 1 pixel: there 2 * x + 1 = 1 is brought back to 0,
    // so a 4 x 1 level becomes 2 x 1 with its single row counted twice.
    auto at = [&](int x, int y, int c) {
        x = std::min(x, width - 1), y = std::min(y, height - 1);
        return static_cast<int>(
            rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                 static_cast<size_t>(c)]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 sum to 43, and
                // 45 / 4 gives 11 where plain division would give 10.
                int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                          at(2 * x + 1, 2 * y + 1, c);
                out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
            }
}

void GlTexture::Create(int width, int height, const uint8_t* rgba, bool repeat, bool smooth) {
    if (!id_) glGenTextures(1, &id_);
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, id_);
    // Rows are tightly packed, so GL must not expect padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The smaller levels are averaged here rather than by glGenerateMipmap, which on a software
    // rasteriser compiles a drawing program for it, a large part of the launch. Unfiltered
    // textures read only the first level.
    if (smooth) {
        std::vector<uint8_t> level, next;
        const uint8_t* from = rgba;
        int w = width, h = height;
        // Runs down to 1 x 1, since mipmap filtering needs the whole chain: 8 x 2 gives 4 x 1, 2 x
        // 1 and 1 x 1 as levels 1 to 3.
        for (int i = 1; w > 1 || h > 1; ++i) {
            // Two buffers take turns because `from` points into `level` after the first round;
            // resizing and writing that same buffer would destroy the source being read. After the
            // swap `from` must be set again.
            HalveInto(from, w, h, next);
            std::swap(level, next);
            w = std::max(w / 2, 1), h = std::max(h / 2, 1);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
            from = level.data();
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
}

void GlTexture::Create(const Bitmap& picture, bool repeat) {
    // GL takes the bottom row first.
    size_t row = static_cast<size_t>(picture.width) * 4;
    std::vector<uint8_t> flipped(picture.rgba.size());
    // Row 0 of the copy is the picture's last row: at height 3, rows 0, 1, 2 come from 2, 1, 0.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[static_cast<size_t>(picture.height - 1 - y) * row], row,
                    &flipped[static_cast<size_t>(y) * row]);
    Create(picture.width, picture.height, flipped.data(), repeat);
}

bool GlTexture::Load(const std::string& path, bool repeat, std::string& error) {
    // Pictures are small files; a device or a huge file would stall the loader.
    constexpr size_t kMaxPictureBytes = 64 * 1024 * 1024;
    if (!CheckRegularFile(path, kMaxPictureBytes, error)) return false;
    int w = 0, h = 0, channels = 0;
    // This setting is global to stb_image, so it is set before each load here.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for RGBA whatever the file holds, as Create expects 4 bytes per pixel;
    // `channels` receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the picture");
        return false;
    }
    Create(w, h, pixels, repeat);
    stbi_image_free(pixels);
    return true;
}

void GlTexture::Bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, id_);
}

} // namespace Engine
