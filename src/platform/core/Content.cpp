/*
 * Holds the content folder in one static string and builds file paths from it. PathOf joins
 * without checking, for paths the program chose, while Resolve first passes the path through
 * Confined and leaves the output path untouched on failure.
 */
#include "platform/core/Content.h"

#include <cstdlib>

namespace Engine {

namespace {
// The environment is read once, at first use; an unset or empty variable falls back to the
// compiled-in folder.
std::string& Stored() {
    static std::string directory = [] {
        const char* env = std::getenv("RIMEWAY_CONTENT_DIR");
        return std::string(env && *env ? env : RIMEWAY_CONTENT_DIR);
    }();
    return directory;
}

bool Confined(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    size_t start = 0;
    // The bound includes the size itself so that a trailing slash is seen: "a/" yields "a", then
    // an empty part, and is refused.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string_view part =
            relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A NUL would end the path early in C file calls.
    return relative.find('\0') == std::string_view::npos && relative.find('\\') == std::string_view::npos;
}

} // namespace

const std::string& Content::Directory() {
    return Stored();
}

void Content::SetDirectory(std::string directory) {
    Stored() = std::move(directory);
}

std::string Content::PathOf(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    return Directory() + "/" + relative;
}

bool Content::Resolve(std::string_view relative, std::string& path, std::string& error) {
    if (!Confined(relative)) {
        error = "'" + std::string(relative) + "' is not a path inside the content folder";
        return false;
    }
    path = Directory() + "/" + std::string(relative);
    return true;
}

} // namespace Engine
