/*
 * Passes one registry through the register function of each engine subsystem in turn, so that a
 * single call makes all their component types known; a subsystem left out here stays unregistered
 * by this call.
 */
#include "platform/EngineComponents.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/spline/SplineComponents.h"
#include "platform/ui/UiComponents.h"

namespace Engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    RegisterSplineComponents(registry);
    RegisterRenderComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterUiComponents(registry);
    RegisterPhysicsComponents(registry);
}

} // namespace Engine
