#pragma once

namespace Engine {

class ComponentRegistry;

// The animation components that scenes and templates may name.
void RegisterAnimComponents(ComponentRegistry& registry);

} // namespace Engine
