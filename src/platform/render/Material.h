#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Rgba.h"
#include "platform/core/Vec2.h"
#include "platform/render/NameId.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Named shader values by property id; what a material holds beyond its main settings, and what a
// MaterialPropertyBlock overrides per renderer. Few entries, searched linearly.
class MaterialProperties {
public:
    void SetFloat(int id, float value);
    void SetColor(int id, Rgba value);
    // False, leaving `out` untouched, when the property is not set here.
    bool TryGetFloat(int id, float& out) const;
    bool TryGetColor(int id, Rgba& out) const;
    [[nodiscard]] bool empty() const { return floats_.empty() && colors_.empty(); }
    void Clear() {
        floats_.clear();
        colors_.clear();
    }

    struct Float {
        int id;
        float value;
    };
    struct Color {
        int id;
        Rgba value;
    };
    [[nodiscard]] const std::vector<Float>& floats() const { return floats_; }
    [[nodiscard]] const std::vector<Color>& colors() const { return colors_; }

private:
    std::vector<Float> floats_;
    std::vector<Color> colors_;
};

// How a surface is drawn: shader, main colour, texture and named values such as "_ScrollSpeed".
// Renderers hold materials through shared pointers, so one change reaches every renderer that
// shares it; Renderer::material() first gives a renderer a copy of its own. A colour for one
// renderer alone belongs in a MaterialPropertyBlock, which leaves the material untouched.
//
// Content names a material by file, "materials/ice.json", or writes it inline:
// {"name", "shader", "color", "texture", "textureScale", "transparent",
//  "floats": {"_ScrollSpeed": 0}, "colors": {"_HorizonColor": [r, g, b]}}.
class Material {
public:
    std::string name;
    std::string shader = "Standard"; // the drawing program, e.g. "Standard", "Unlit", "Sky"
    Rgba color;                      // also reads and writes as "_Color"
    std::string texture;             // picture path under the content folder; empty for none
    Vec2 textureScale{1, 1};
    bool transparent = false;

    // Ids are NameId(name); the name is remembered so the drawing side can bind it by name.
    [[nodiscard]] static int PropertyToID(std::string_view name);
    [[nodiscard]] static std::string_view PropertyName(int id);
    static constexpr int kColor = NameId("_Color");

    void SetFloat(int id, float value) { properties_.SetFloat(id, value); }
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
    [[nodiscard]] float GetFloat(int id) const;
    [[nodiscard]] float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
    [[nodiscard]] bool HasFloat(int id) const;
    void SetColor(int id, Rgba value);
    void SetColor(std::string_view name, Rgba value) { SetColor(PropertyToID(name), value); }
    [[nodiscard]] Rgba GetColor(int id) const;
    [[nodiscard]] Rgba GetColor(std::string_view name) const { return GetColor(PropertyToID(name)); }
    [[nodiscard]] const MaterialProperties& properties() const { return properties_; }

    // A copy to change on its own; it no longer names the file it came from.
    [[nodiscard]] std::shared_ptr<Material> Clone() const;

    // The content file it was read from; empty for inline and run-time materials.
    [[nodiscard]] const std::string& path() const { return path_; }

    // Reads and caches a material file; one shared instance per path for the whole process.
    static bool Load(const std::string& path, std::shared_ptr<Material>& out, std::string& error);
    static bool Read(const Json& j, Material& out, LoadContext& ctx);
    [[nodiscard]] Json Write() const;

private:
    MaterialProperties properties_;
    std::string path_;
};

// Per-renderer overrides of material values, applied at drawing time. Setting a block on a
// renderer copies it, so one block can be filled once and handed to many renderers.
class MaterialPropertyBlock {
public:
    void SetFloat(int id, float value) { properties_.SetFloat(id, value); }
    void SetFloat(std::string_view name, float value) { SetFloat(Material::PropertyToID(name), value); }
    void SetColor(int id, Rgba value) { properties_.SetColor(id, value); }
    void SetColor(std::string_view name, Rgba value) { SetColor(Material::PropertyToID(name), value); }
    [[nodiscard]] const MaterialProperties& properties() const { return properties_; }
    [[nodiscard]] bool isEmpty() const { return properties_.empty(); }
    void Clear() { properties_.Clear(); }

private:
    MaterialProperties properties_;
};

// A material setting: a file path, an inline object, or null.
template <> struct FieldCodec<std::shared_ptr<Material>> {
    static bool Read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<Material>& v, const SaveContext&);
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, const CloneContext&) {
        d = s;
    }
};

} // namespace Engine
