#pragma once

#include "platform/render/Bitmap.h"

#include <string>

namespace Engine {

// Writing frames to PNG files, and the read-back of the GL frame they come from.
class Screenshot {
public:
    // Reads the bound framebuffer's `width` x `height` pixels from its lower left corner. GL's rows
    // run bottom first; they are flipped so `out` is top first. Alpha reads as opaque. Read
    // before the buffer swap.
    static void ReadFramebuffer(int width, int height, Bitmap& out);
    // False with `error` naming the file when it cannot be written.
    static bool WritePng(const Bitmap& image, const std::string& path, std::string& error);
};

} // namespace Engine
