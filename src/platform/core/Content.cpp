#include "platform/core/Content.h"

#include <cstdlib>

namespace Engine {

namespace {
std::string& Stored() {
    static std::string directory = [] {
        const char* env = std::getenv("RIMEWAY_CONTENT_DIR");
        return std::string(env && *env ? env : RIMEWAY_CONTENT_DIR);
    }();
    return directory;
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

} // namespace Engine
