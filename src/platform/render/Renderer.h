#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/render/Material.h"

#include <memory>

namespace Engine {

// Base of everything the drawing side draws. A renderer draws while it is enabled and its object
// is active. Its colours are its material's, overridden by its own property block; the block
// never writes into the material, so renderers sharing a material keep their own colours.
class Renderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial; // content: "material"
    int sortingOrder = 0;                     // draw order among transparent renderers
    bool castShadows = true;

    // This renderer's own material: a copy of the shared one made on first use (an empty
    // material when none is set), so changes to it reach no other renderer.
    [[nodiscard]] Material& material();
    [[nodiscard]] bool hasOwnMaterial() const { return own_ && own_ == sharedMaterial; }

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    [[nodiscard]] bool HasPropertyBlock() const { return !block_.isEmpty(); }

    // What is drawn: the property block first, then the material.
    [[nodiscard]] Rgba EffectiveColor(int id = Material::kColor) const;
    [[nodiscard]] float EffectiveFloat(int id) const;

    // What the drawing side makes of it, answered without a cast.
    enum class Kind { Other, Mesh, Particles, Trail, Line, Sprite, Text3D };
    [[nodiscard]] virtual Kind kind() const { return Kind::Other; }

    template <class T> static void DescribeRenderer(FieldList<T>& f) {
        f.Add("material", &T::sharedMaterial)
            .Add("sortingOrder", &T::sortingOrder)
            .Add("castShadows", &T::castShadows);
    }

private:
    MaterialPropertyBlock block_;
    std::shared_ptr<Material> own_;
};

} // namespace Engine
