/*
 * Declares the call that registers the interface components by name.
 */
#pragma once

namespace Engine {
class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);
} // namespace Engine
