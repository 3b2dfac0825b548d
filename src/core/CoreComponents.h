#pragma once

namespace Engine {
class ComponentRegistry;
}

// The game frame's component types that scenes may name.
void RegisterCoreComponents(Engine::ComponentRegistry& registry);
