#pragma once

#include "platform/core/FieldCodec.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// A set of the 32 object layers, one bit per layer, as ray casts, sweeps and scene settings use it.
// Layer names are one process-wide table shared by code and content.
struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}
    constexpr operator uint32_t() const { return value; }

    [[nodiscard]] static constexpr LayerMask Of(int layer) { return LayerMask(1u << layer); }
    [[nodiscard]] static constexpr LayerMask All() { return LayerMask(~0u); }
    [[nodiscard]] constexpr bool Contains(int layer) const { return (value >> layer) & 1u; }

    // Layers 0, 1, 2, 4 and 5 start out named "Default", "TransparentFX", "Ignore Raycast",
    // "Water" and "UI"; the game names the rest before it loads content.
    static void SetLayerName(int layer, std::string name);
    // -1 when no layer has that name.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    [[nodiscard]] static const std::string& LayerToName(int layer);
    // The named layers; unknown names add nothing.
    [[nodiscard]] static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

// In content a mask is either its bits as a number (-1 is every layer) or a list of layer names
// and indices, e.g. ["Road", 9].
template <> struct FieldCodec<LayerMask> {
    static bool Read(const Json& j, LayerMask& v, LoadContext& ctx);
    static Json Write(LayerMask v, const SaveContext&) { return v.value; }
    static void Copy(LayerMask& d, const LayerMask& s, const CloneContext&) { d = s; }
};

} // namespace Engine
