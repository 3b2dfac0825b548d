/*
 * Completes the configuration, with token, environment and log level, before handing it to the
 * attribution service, which is started once per Start.
 */
#include "analytics/AttributionInit.h"

#include "platform/services/AttributionService.h"
#include "platform/services/ServiceSettings.h"

void AttributionInit::Start() {
    Engine::AttributionConfig config(Engine::ServiceSettings::Get().attributionToken,
                                     Engine::AttributionEnvironment::Production);
    config.setLogLevel(Engine::AttributionLogLevel::Verbose);
    Engine::AttributionService::start(config);
}
