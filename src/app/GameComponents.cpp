/*
 * Passes one registry through each area's own register function, the engine's first, and keeps no
 * state, so a component added to an area is registered in that area's function.
 */
#include "app/GameComponents.h"

#include "analytics/AnalyticsComponents.h"
#include "app/DemoMover.h"
#include "core/CoreComponents.h"
#include "customization/CustomizationComponents.h"
#include "opponent/OpponentComponents.h"
#include "platform/EngineComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "player/PlayerComponents.h"
#include "road/RoadComponents.h"
#include "track/TrackComponents.h"
#include "ui/UiComponents.h"

void RegisterAllComponents(Engine::ComponentRegistry& registry) {
    Engine::RegisterEngineComponents(registry);
    RegisterCoreComponents(registry);
    RegisterRoadComponents(registry);
    RegisterAnalyticsComponents(registry);
    RegisterPlayerComponents(registry);
    RegisterOpponentComponents(registry);
    RegisterTrackComponents(registry);
    RegisterGameUiComponents(registry);
    RegisterCustomizationComponents(registry);
    // DemoMover is registered here by itself, under the name given as text rather than one taken
    // from the type.
    registry.Register<DemoMover>("DemoMover");
}
