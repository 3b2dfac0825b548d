/*
 * Ties the two animation component types to the name strings under which the registry is to know
 * them.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/ComponentRegistry.h"

namespace Engine {

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator");
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
}

} // namespace Engine
