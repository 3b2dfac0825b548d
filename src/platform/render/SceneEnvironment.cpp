/*
 * Finds a world's environment component, and creates an object to carry one only when that search
 * comes back empty.
 */
#include "platform/render/SceneEnvironment.h"

#include "platform/core/World.h"

namespace Engine {

SceneEnvironment* SceneEnvironment::Find(const World& world) {
    return world.FindObjectOfType<SceneEnvironment>(true);
}

SceneEnvironment& SceneEnvironment::Of(World& world) {
    if (SceneEnvironment* found = Find(world)) return *found;
    return world.CreateObject("Environment").AddComponent<SceneEnvironment>();
}

} // namespace Engine
