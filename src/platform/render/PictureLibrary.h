#pragma once

#include "platform/render/Bitmap.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Pictures that code paints, known by the names that sprites and images give picture files
// ("flags/aurora"). The renderer looks a name up here before it reads a file, so a painted
// picture draws exactly as a file would. A painter runs once, on the picture's first use; the
// pictures live as long as the process. Main thread only.
class PictureLibrary {
public:
    using Painter = std::function<void(Bitmap& out)>;

    // A second painter for a name replaces the first, and its picture is painted afresh.
    static void Register(std::string name, Painter painter);
    [[nodiscard]] static bool Has(std::string_view name);
    // The painted picture, or null when no painter has that name.
    [[nodiscard]] static const Bitmap* Find(std::string_view name);
    // Every registered name, in registration order.
    [[nodiscard]] static std::vector<std::string> Names();
};

} // namespace Engine
