/*
 * Declares the call that registers the game's UI component types.
 */
#pragma once

namespace Engine {
class ComponentRegistry;
}

void RegisterGameUiComponents(Engine::ComponentRegistry& registry);
