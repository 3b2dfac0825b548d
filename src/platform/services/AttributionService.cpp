/*
 * Records a request to start attribution: it sets a process-wide flag, writes one trace line and
 * checks the token's length.
 */
#include "platform/services/AttributionService.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/ServiceSettings.h"

namespace Engine {

namespace {
bool gStarted = false;

const char* Name(AttributionEnvironment e) {
    return e == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* Name(AttributionLogLevel level) {
    switch (level) {
    case AttributionLogLevel::Verbose:
        return "verbose";
    case AttributionLogLevel::Info:
        return "info";
    case AttributionLogLevel::Warn:
        return "warn";
    case AttributionLogLevel::Error:
        return "error";
    case AttributionLogLevel::Suppress:
        return "suppress";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "info";
}
} // namespace

void AttributionService::start(const AttributionConfig& config) {
    // Set before the token is checked, so started() tells that start was called, not that the
    // token had the right length.
    gStarted = true;
    // Without a current world there is no trace to write to; the token check below still runs.
    if (World* w = World::TryCurrent(); w && w->trace().Enabled())
        w->trace()
            .Begin("attribution")
            .Str("call", "start")
            .Str("token", ServiceSettings::Masked(config.appToken))
            .Str("environment", Name(config.environment))
            .Str("logLevel", Name(config.logLevel));
    if (config.appToken.size() != 12)
        Note("attribution app token is " +
             std::string(config.appToken.empty() ? "not set" : "not 12 characters") +
             "; attribution stays inactive");
}

bool AttributionService::started() {
    return gStarted;
}

} // namespace Engine
