#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
struct Bitmap;
}

// The flags racers fly: invented designs of bands, crosses, discs, stars and wedges, painted by
// code at 96 x 64 pixels. Register() makes them pictures of the engine's picture library under
// "flags/<name>", so a SpriteRenderer draws one by that name as it would a picture file.
class FlagPictures {
public:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    // Adds every flag to the picture library; a second call changes nothing.
    static void Register();
    // The sprite names of all flags, "flags/<name>", in a fixed order.
    [[nodiscard]] static const std::vector<std::string>& Names();
    // Paints the flag of that sprite name; false, leaving `out` alone, for an unknown name.
    static bool Paint(std::string_view spriteName, Engine::Bitmap& out);
};
