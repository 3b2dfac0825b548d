#pragma once

namespace Engine {

class ComponentRegistry;

// Rigidbody, the colliders and the joints, under their class names.
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace Engine
