/*
 * Copies the current GL frame into an RGBA bitmap and encodes bitmaps as PNG files. The two steps
 * meet only in the bitmap, so an image from elsewhere can be written too.
 */
#include "platform/render/Screenshot.h"

#include "platform/core/Files.h"
#include "platform/render/GlApi.h"
#include <stb/stb_image_write.h>

#include <cstring>
#include <vector>

namespace Engine {

void Screenshot::ReadFramebuffer(int width, int height, Bitmap& out) {
    out.width = width;
    out.height = height;
    size_t row = static_cast<size_t>(width) * 4;
    out.rgba.resize(row * static_cast<size_t>(height));
    // Rows must arrive without padding, as the buffer is sized. An alignment of 8 left set
    // elsewhere would stretch a 3-pixel row from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // A frame on screen is opaque whatever blending left in its alpha.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in: a height of 5 exchanges 0 with 4 and 1 with 3, and the
    // middle row stays put.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = &out.rgba[static_cast<size_t>(y) * row];
        uint8_t* bottom = &out.rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

bool Screenshot::WritePng(const Bitmap& image, const std::string& path, std::string& error) {
    // The encoder reads width x height x 4 bytes without knowing the buffer's size, so a mismatch
    // is turned away first.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = path + ": no picture to write";
        return false;
    }
    // Encoded in memory and written here, so a full disk or a closed pipe is seen and reported.
    std::vector<unsigned char> png;
    // Appends, because the encoder may deliver its output in more than one piece.
    auto collect = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(collect, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        error = path + ": cannot encode the PNG picture";
        return false;
    }
    if (!WriteFileChecked(path, png.data(), png.size(), error)) {
        error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

} // namespace Engine
