#pragma once

namespace Engine {
class ComponentRegistry;
}

// The road's content types: RoadHandler, RoadParticleHandler, RoadVisualizer, IcicleHandler,
// Icicle, IceBeamLineRenderer and RoadAnchor.
void RegisterRoadComponents(Engine::ComponentRegistry& registry);
