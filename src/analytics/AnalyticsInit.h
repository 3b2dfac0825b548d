#pragma once

#include "platform/core/Component.h"
#include "platform/services/AnalyticsService.h"

namespace Managers {

// Starts the analytics service a quarter second after its start; on iOS the user is asked for
// app-tracking authorization first, and any answer starts it.
class AnalyticsInit : public Engine::Component, public Engine::TrackingAuthorizationListener {
public:
    void Start() override;
    void StartAnalytics();

    void GameAnalyticsATTListenerNotDetermined() override;
    void GameAnalyticsATTListenerRestricted() override;
    void GameAnalyticsATTListenerDenied() override;
    void GameAnalyticsATTListenerAuthorized() override;
};

} // namespace Managers
