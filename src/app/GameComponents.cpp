#include "app/GameComponents.h"

#include "analytics/AnalyticsComponents.h"
#include "app/DemoMover.h"
#include "core/CoreComponents.h"
#include "customization/CustomizationComponents.h"
#include "opponent/OpponentComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/spline/SplineComponents.h"
#include "platform/ui/UiComponents.h"
#include "player/PlayerComponents.h"
#include "road/RoadComponents.h"
#include "track/TrackComponents.h"
#include "ui/UiComponents.h"

void RegisterAllComponents(Engine::ComponentRegistry& registry) {
    Engine::RegisterSplineComponents(registry);
    Engine::RegisterRenderComponents(registry);
    Engine::RegisterAnimComponents(registry);
    Engine::RegisterAudioComponents(registry);
    Engine::RegisterUiComponents(registry);
    Engine::RegisterPhysicsComponents(registry);
    RegisterCoreComponents(registry);
    RegisterRoadComponents(registry);
    RegisterAnalyticsComponents(registry);
    RegisterPlayerComponents(registry);
    RegisterOpponentComponents(registry);
    RegisterTrackComponents(registry);
    RegisterGameUiComponents(registry);
    RegisterCustomizationComponents(registry);
    registry.Register<DemoMover>("DemoMover");
}
