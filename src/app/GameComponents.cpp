#include "app/GameComponents.h"

#include "analytics/AnalyticsComponents.h"
#include "app/DemoMover.h"
#include "core/CoreComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/RenderComponents.h"
#include "platform/spline/SplineComponents.h"
#include "platform/ui/UiComponents.h"
#include "track/TrackComponents.h"
#include "ui/UiComponents.h"

void RegisterAllComponents(Engine::ComponentRegistry& registry) {
    Engine::RegisterSplineComponents(registry);
    Engine::RegisterRenderComponents(registry);
    Engine::RegisterAnimComponents(registry);
    Engine::RegisterAudioComponents(registry);
    Engine::RegisterUiComponents(registry);
    RegisterCoreComponents(registry);
    RegisterAnalyticsComponents(registry);
    RegisterTrackComponents(registry);
    RegisterGameUiComponents(registry);
    registry.Register<DemoMover>("DemoMover");
}
