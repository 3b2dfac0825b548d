#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// A picture in memory (a captured frame, rendered text): RGBA, 4 bytes a pixel, rows top first as
// picture files and people count them.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    [[nodiscard]] Rgba8 At(int x, int y) const {
        const uint8_t* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

} // namespace Engine
