#pragma once

namespace Engine {

class ComponentRegistry;

// The drawing-state components that scenes and templates may name: cameras, renderers, effects
// and the scene environment.
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace Engine
