/*
 * Starts analytics in two stages. Start schedules a delayed call, and StartAnalytics then either
 * initializes the service at once or passes this object as the listener, in which case Initialize
 * waits for one of the four callbacks.
 */
#include "analytics/AnalyticsInit.h"

#include "platform/sequence/Tween.h"
#include "platform/services/Platform.h"

namespace Managers {

void AnalyticsInit::Start() {
    Engine::Weak<AnalyticsInit> self = Engine::WeakRef(this);
    Engine::Tween::DelayedCall(object(), 0.25f, [self] {
        // If the component is gone when the delay ends, the weak reference gives null and nothing
        // is started.
        if (AnalyticsInit* init = self.Get()) init->StartAnalytics();
    });
}

void AnalyticsInit::StartAnalytics() {
    if (Engine::CurrentPlatform() == Engine::DevicePlatform::IOS)
        Engine::AnalyticsService::Shared().RequestTrackingAuthorization(*this);
    else
        Engine::AnalyticsService::Shared().Initialize();
}

void AnalyticsInit::GameAnalyticsATTListenerNotDetermined() {
    Engine::AnalyticsService::Shared().Initialize();
}
void AnalyticsInit::GameAnalyticsATTListenerRestricted() {
    Engine::AnalyticsService::Shared().Initialize();
}
void AnalyticsInit::GameAnalyticsATTListenerDenied() {
    Engine::AnalyticsService::Shared().Initialize();
}
void AnalyticsInit::GameAnalyticsATTListenerAuthorized() {
    Engine::AnalyticsService::Shared().Initialize();
}

} // namespace Managers
