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

void GlTexture::Create(int width, int height, const uint8_t* rgba, bool repeat, bool smooth) {
    if (!id_) glGenTextures(1, &id_);
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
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
    stbi_set_flip_vertically_on_load(1);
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
