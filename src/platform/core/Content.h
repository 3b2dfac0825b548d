#pragma once

#include <string>

namespace Engine {

// Where scenes, templates and other content files live: $RIMEWAY_CONTENT_DIR, else the source
// tree's content folder.
class Content {
public:
    [[nodiscard]] static const std::string& Directory();
    static void SetDirectory(std::string directory);
    [[nodiscard]] static std::string PathOf(const std::string& relative);
};

} // namespace Engine
