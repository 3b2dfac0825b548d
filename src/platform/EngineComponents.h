#pragma once

namespace Engine {

class ComponentRegistry;

// Every component type of the engine layer that scenes and templates may name.
void RegisterEngineComponents(ComponentRegistry& registry);

} // namespace Engine
