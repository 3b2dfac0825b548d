#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

// A stable integer for a property or parameter name (FNV-1a), so hot paths compare ints, not
// strings. The same name gives the same id in every run and on every machine.
[[nodiscard]] constexpr int NameId(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

} // namespace Engine
