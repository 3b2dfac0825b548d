/*
 * Registers the road's component types, each under a string equal to its class name. The string
 * stands apart from the type, so renaming a class does not by itself change the name it is
 * registered under.
 */
#include "road/RoadComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "road/IceBeamLineRenderer.h"
#include "road/Icicle.h"
#include "road/IcicleHandler.h"
#include "road/RoadAnchor.h"
#include "road/RoadHandler.h"
#include "road/RoadParticleHandler.h"
#include "road/RoadVisualizer.h"

void RegisterRoadComponents(Engine::ComponentRegistry& registry) {
    registry.Register<RoadHandler>("RoadHandler");
    registry.Register<RoadParticleHandler>("RoadParticleHandler");
    registry.Register<RoadVisualizer>("RoadVisualizer");
    registry.Register<IcicleHandler>("IcicleHandler");
    registry.Register<Icicle>("Icicle");
    registry.Register<IceBeamLineRenderer>("IceBeamLineRenderer");
    registry.Register<RoadAnchor>("RoadAnchor");
}
