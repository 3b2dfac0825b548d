/*
 * Keeps the table of 32 layer names and turns names, indices and numbers into mask bits. GetMask
 * and the codec's Read both resolve names through NameToLayer, so a name must be set before
 * content that uses it is read.
 */
#include "platform/physics/LayerMask.h"

#include <array>

namespace Engine {

namespace {
// A function-local static is built on first use, so the table is ready even for calls made during
// static initialisation.
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = {"Default", "TransparentFX", "Ignore Raycast",
                                                "",        "Water",         "UI"};
    return names;
}
} // namespace

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = std::move(name);
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match one of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : none;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask.value |= 1u << layer;
    return mask;
}

bool FieldCodec<LayerMask>::Read(const Json& j, LayerMask& v, LoadContext& ctx) {
    if (j.is_number()) {
        double bits;
        if (!internal::ReadNumber(j, bits, ctx, true)) return false;
        if (bits < -2147483648.0 || bits > 4294967295.0) return ctx.Fail("a layer mask is 32 bits");
        // Converting a negative double straight to unsigned is undefined, so it goes through
        // int32_t: -1 sets all 32 bits, -2 all but layer 0.
        v.value = bits < 0 ? static_cast<uint32_t>(static_cast<int32_t>(bits)) : static_cast<uint32_t>(bits);
        return true;
    }
    if (!j.is_array()) return ctx.Fail("expected a layer mask: a number or a list of layer names");
    // Collected separately, so a bad item leaves v untouched. ["Water", 9] gives 16 + 512 = 528,
    // and repeats change nothing.
    LayerMask mask;
    for (const Json& item : j) {
        int layer = -1;
        if (item.is_string()) {
            layer = LayerMask::NameToLayer(item.get<std::string>());
            if (layer < 0) return ctx.Fail("no layer is named '" + item.get<std::string>() + "'");
        } else if (item.is_number_integer()) {
            layer = item.get<int>();
            if (layer < 0 || layer > 31) return ctx.Fail("a layer is 0 to 31");
        } else {
            return ctx.Fail("expected a layer name or index");
        }
        mask.value |= 1u << layer;
    }
    v = mask;
    return true;
}

} // namespace Engine
