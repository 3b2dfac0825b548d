#pragma once

#include <string>

namespace Engine {

// Identifiers and keys of the outside services. They are build settings: read from the
// environment (RIMEWAY_ANALYTICS_GAME_KEY, RIMEWAY_ANALYTICS_SECRET_KEY, RIMEWAY_ATTRIBUTION_TOKEN,
// RIMEWAY_SOCIAL_APP_ID) or from the JSON file named by RIMEWAY_SERVICE_SETTINGS, never from code.
struct ServiceSettings {
    std::string analyticsGameKey;
    std::string analyticsSecretKey;
    std::string attributionToken; // 12 characters
    std::string socialAppId;

    [[nodiscard]] static const ServiceSettings& Get();
    // Reads again (tests change the environment).
    static void Reload();
    // For logs: never the whole secret.
    [[nodiscard]] static std::string Masked(const std::string& secret);
};

} // namespace Engine
