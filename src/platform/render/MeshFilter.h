#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/render/MeshData.h"

#include <memory>
#include <string>

namespace Engine {

// A built-in shape by its content name ("Box", "Sphere", "Cylinder", "Cone", "Capsule", "Torus",
// "Plane", "Quad"), or "Custom" for a mesh that code provides. An unknown name is a content error.
struct MeshShape {
    std::string name = "Box";
    bool operator==(const MeshShape&) const = default;
};

template <> struct FieldCodec<MeshShape> {
    static bool Read(const Json& j, MeshShape& v, LoadContext& ctx);
    static Json Write(const MeshShape& v, const SaveContext&) { return v.name; }
    static void Copy(MeshShape& d, const MeshShape& s, const CloneContext&) { d = s; }
};

// The mesh an object's MeshRenderer draws: a built-in shape stretched by `size` along its axes,
// or a custom mesh that code fills or shares. Built-in shapes of equal settings share one MeshData.
class MeshFilter : public Component {
public:
    MeshShape mesh;
    Vec3 size = Vec3::One(); // baked into the shape, so the transform's scale stays free

    static void Describe(FieldList<MeshFilter>& f) {
        f.Add("mesh", &MeshFilter::mesh).Add("size", &MeshFilter::size);
    }

    // What to draw now; an empty mesh for a custom filter with nothing set.
    [[nodiscard]] std::shared_ptr<const MeshData> sharedMesh() const;
    // Makes the filter custom, with a mesh of its own to fill; MarkChanged() it after each refill.
    [[nodiscard]] MeshData& customMesh();
    // Makes the filter custom, drawing a mesh that someone else keeps up to date.
    void SetMesh(std::shared_ptr<const MeshData> shared);
    [[nodiscard]] bool isCustom() const { return mesh.name == kCustom; }

    static constexpr const char* kCustom = "Custom";
    // One shared mesh per shape and size, built on first use; null for an unknown shape.
    [[nodiscard]] static std::shared_ptr<const MeshData> BuiltIn(const std::string& shape, Vec3 size);

private:
    mutable std::shared_ptr<const MeshData> built_;
    mutable MeshShape builtShape_{""};
    mutable Vec3 builtSize_;
    std::shared_ptr<MeshData> own_;
    std::shared_ptr<const MeshData> custom_;
};

} // namespace Engine
