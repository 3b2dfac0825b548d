#pragma once

namespace Engine {
class ComponentRegistry;
}

// The player's skater, body, effects and cameras, under their class names.
void RegisterPlayerComponents(Engine::ComponentRegistry& registry);
