/*
 * Reads the service keys once, on first use, and keeps them in a single process-wide object. The
 * settings file is applied first and the environment second, so a variable wins over the file.
 */
#include "platform/services/ServiceSettings.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace Engine {

namespace {
ServiceSettings Read() {
    ServiceSettings s;
    if (const char* file = std::getenv("RIMEWAY_SERVICE_SETTINGS"); file && *file) {
        std::ifstream in(file);
        // With exceptions off, bad JSON or a file that did not open gives a discarded value; that
        // is no object, so it ends in the log line below.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object()) {
            auto take = [&](const char* key, std::string& out) {
                if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
            };
            take("analyticsGameKey", s.analyticsGameKey);
            take("analyticsSecretKey", s.analyticsSecretKey);
            take("attributionToken", s.attributionToken);
            take("socialAppId", s.socialAppId);
        } else {
            Log(std::string("service settings file ") + file +
                " is not a JSON object; using the environment");
        }
    }
    auto env = [](const char* name, std::string& out) {
        // An empty variable counts as unset and leaves the file's value standing.
        if (const char* v = std::getenv(name); v && *v) out = v;
    };
    env("RIMEWAY_ANALYTICS_GAME_KEY", s.analyticsGameKey);
    env("RIMEWAY_ANALYTICS_SECRET_KEY", s.analyticsSecretKey);
    env("RIMEWAY_ATTRIBUTION_TOKEN", s.attributionToken);
    env("RIMEWAY_SOCIAL_APP_ID", s.socialAppId);
    return s;
}

ServiceSettings& Stored() {
    static ServiceSettings settings = Read();
    return settings;
}
} // namespace

const ServiceSettings& ServiceSettings::Get() {
    return Stored();
}

void ServiceSettings::Reload() {
    // Assigns into the same object, so references handed out by Get() stay valid and show the new
    // values.
    Stored() = Read();
}

std::string ServiceSettings::Masked(const std::string& secret) {
    if (secret.empty()) return "(unset)";
    if (secret.size() <= 4) return std::string(secret.size(), '*');
    // A 12-character token keeps two characters at each end around eight stars.
    return secret.substr(0, 2) + std::string(secret.size() - 4, '*') + secret.substr(secret.size() - 2);
}

} // namespace Engine
