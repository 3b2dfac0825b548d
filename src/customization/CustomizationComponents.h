/*
 * Declares the one call that registers the dresser's components.
 */
#pragma once

namespace Engine {
class ComponentRegistry;
}

void RegisterCustomizationComponents(Engine::ComponentRegistry& registry);
