#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Where scenes, templates and other content files live: $RIMEWAY_CONTENT_DIR, else the source
// tree's content folder.
class Content {
public:
    [[nodiscard]] static const std::string& Directory();
    static void SetDirectory(std::string directory);
    // The folder joined with a path the program itself chose (the build list, the tools' outputs).
    [[nodiscard]] static std::string PathOf(const std::string& relative);
    // A path named by content or by the player: relative, no "..", no empty part, so it cannot
    // leave the content folder. False with `error` naming the path otherwise.
    static bool Resolve(std::string_view relative, std::string& path, std::string& error);
};

} // namespace Engine
