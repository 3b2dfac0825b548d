/*
 * Declares the function that adds audio components to a registry.
 */
#pragma once

namespace Engine {
class ComponentRegistry;
void RegisterAudioComponents(ComponentRegistry& registry);
} // namespace Engine
