#pragma once

#include <string>
#include <string_view>

namespace Engine {

struct Bitmap;

// Text to pictures through SDL2_ttf with the DejaVu faces. Font files are looked for in
// $RIMEWAY_FONT_DIR, else the folder given to SetDirectory, else the system's DejaVu folder.
// Faces stay open for the process, one per file and pixel size.
class Font {
public:
    static constexpr const char* kRegular = "DejaVuSans.ttf";
    static constexpr const char* kBold = "DejaVuSans-Bold.ttf";

    static void SetDirectory(std::string directory);
    [[nodiscard]] static std::string Directory();

    // White text with coverage in alpha, rows top first; lines split at '\n' and centred. A
    // non-zero `outline` rings the letters with that many pixels of black, so white text reads
    // on snow. An empty text gives a 1 x 1 clear picture. False with `error` when no face opens.
    static bool Rasterize(std::string_view text, int pixelSize, bool bold, int outline, Bitmap& out,
                          std::string& error);
};

} // namespace Engine
