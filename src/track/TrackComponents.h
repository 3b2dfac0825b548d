#pragma once

namespace Engine {
class ComponentRegistry;
}

// The track content's component types that scenes and templates may name, and their content
// checks.
void RegisterTrackComponents(Engine::ComponentRegistry& registry);
