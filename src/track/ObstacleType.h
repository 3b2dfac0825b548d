#pragma once

#include "platform/core/FieldCodec.h"

#include <optional>
#include <string_view>

// The four kinds of obstacle. A course may hold any number of `stable` ones and starts with one;
// the others are capped per course by the level generator.
enum class ObstacleType { stable = 0, moving = 1, tunnel = 2, hammer = 3 };

[[nodiscard]] inline const char* ToString(ObstacleType type) {
    switch (type) {
    case ObstacleType::stable:
        return "stable";
    case ObstacleType::moving:
        return "moving";
    case ObstacleType::tunnel:
        return "tunnel";
    case ObstacleType::hammer:
        return "hammer";
    }
    return "?";
}

[[nodiscard]] inline std::optional<ObstacleType> ObstacleTypeNamed(std::string_view name) {
    for (int i = 0; i <= 3; ++i)
        if (name == ToString(static_cast<ObstacleType>(i))) return static_cast<ObstacleType>(i);
    return std::nullopt;
}

namespace Engine {

// Content names the kind ("tunnel") or gives its number (2); anything else fails to load, so a
// course never meets a fifth kind.
template <> struct FieldCodec<ObstacleType> {
    static bool Read(const Json& j, ObstacleType& v, LoadContext& ctx) {
        std::optional<ObstacleType> kind;
        if (j.is_string()) kind = ObstacleTypeNamed(j.get<std::string>());
        if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 3)
            kind = static_cast<ObstacleType>(j.get<int>());
        if (!kind) return ctx.Fail("expected stable, moving, tunnel or hammer (or 0 to 3)");
        v = *kind;
        return true;
    }
    static Json Write(ObstacleType v, const SaveContext&) { return ToString(v); }
    static void Copy(ObstacleType& d, const ObstacleType& s, const CloneContext&) { d = s; }
};

} // namespace Engine
