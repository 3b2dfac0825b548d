#pragma once

namespace Engine {

class ComponentRegistry;

// The spline module's content types: SplinePath, PathFollower, RoadRibbon.
void RegisterSplineComponents(ComponentRegistry& registry);

} // namespace Engine
