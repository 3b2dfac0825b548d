/*
 * Binds three component classes to string names in the registry, each the class's own name without
 * its namespace.
 */
#include "analytics/AnalyticsComponents.h"

#include "analytics/AnalyticsInit.h"
#include "analytics/AnalyticsTracking.h"
#include "analytics/AttributionInit.h"
#include "platform/core/ComponentRegistry.h"

void RegisterAnalyticsComponents(Engine::ComponentRegistry& registry) {
    registry.Register<AnalyticsTracking>("AnalyticsTracking");
    registry.Register<Managers::AnalyticsInit>("AnalyticsInit");
    registry.Register<AttributionInit>("AttributionInit");
}
