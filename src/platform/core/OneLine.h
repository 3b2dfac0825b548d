#pragma once

#include <string>
#include <string_view>

namespace Engine {

// A library's message on one line: SQLite quotes schema text, names included, in some of its
// errors, and a damaged file can put a line break there.
[[nodiscard]] inline std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return line;
}

} // namespace Engine
