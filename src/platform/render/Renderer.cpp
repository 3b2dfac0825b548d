/*
 * Gives a renderer its private material on demand and resolves the values it is drawn with.
 */
#include "platform/render/Renderer.h"

namespace Engine {

Material& Renderer::material() {
    // Assigning another `sharedMaterial` makes this test fail again, so the next call copies the
    // new one and drops this renderer's hold on the old copy.
    if (!hasOwnMaterial()) {
        own_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
        sharedMaterial = own_;
    }
    return *own_;
}

Rgba Renderer::EffectiveColor(int id) const {
    Rgba value;
    if (block_.properties().TryGetColor(id, value)) return value;
    return sharedMaterial ? sharedMaterial->GetColor(id) : Rgba();
}

float Renderer::EffectiveFloat(int id) const {
    float value = 0;
    if (block_.properties().TryGetFloat(id, value)) return value;
    return sharedMaterial ? sharedMaterial->GetFloat(id) : 0.0f;
}

} // namespace Engine
