#pragma once

namespace Engine {
class ComponentRegistry;
}

// Every component type that scenes and templates may name: the engine's, then the game's.
void RegisterAllComponents(Engine::ComponentRegistry& registry);
