#pragma once

#include "platform/core/FieldCodec.h"

#include <string>

// What a pickup gives the player: a coin counts towards the level's coins, a boost speeds the
// racer up for a few seconds.
enum class CollectibleType { coin = 0, boost = 1 };

[[nodiscard]] inline const char* ToString(CollectibleType type) {
    return type == CollectibleType::boost ? "boost" : "coin";
}

namespace Engine {

// Content names the kind ("boost") or gives its number (1); anything else fails to load.
template <> struct FieldCodec<CollectibleType> {
    static bool Read(const Json& j, CollectibleType& v, LoadContext& ctx) {
        if (j == "coin" || j == 0) {
            v = CollectibleType::coin;
            return true;
        }
        if (j == "boost" || j == 1) {
            v = CollectibleType::boost;
            return true;
        }
        return ctx.Fail("expected coin or boost (or 0 or 1)");
    }
    static Json Write(CollectibleType v, const SaveContext&) { return ToString(v); }
    static void Copy(CollectibleType& d, const CollectibleType& s, const CloneContext&) { d = s; }
};

} // namespace Engine
