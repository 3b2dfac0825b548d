/*
 * Hands the registry the spline module's three component types, each together with the name string
 * it is registered under.
 */
#include "platform/spline/SplineComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/spline/PathFollower.h"
#include "platform/spline/RoadRibbon.h"
#include "platform/spline/SplinePath.h"

namespace Engine {

void RegisterSplineComponents(ComponentRegistry& registry) {
    registry.Register<SplinePath>("SplinePath");
    registry.Register<PathFollower>("PathFollower");
    registry.Register<RoadRibbon>("RoadRibbon");
}

} // namespace Engine
