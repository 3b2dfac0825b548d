#pragma once

#include <string>

namespace Engine {

enum class AttributionEnvironment { Production, Sandbox };
enum class AttributionLogLevel { Verbose, Info, Warn, Error, Suppress };

struct AttributionConfig {
    AttributionConfig(std::string appToken_, AttributionEnvironment environment_)
        : appToken(std::move(appToken_)), environment(environment_) {}
    std::string appToken; // 12 characters
    AttributionEnvironment environment;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    void setLogLevel(AttributionLogLevel level) { logLevel = level; }
};

// The attribution SDK. Without a network it records what it was asked, with the token masked.
class AttributionService {
public:
    static void start(const AttributionConfig& config);
    [[nodiscard]] static bool started();
};

} // namespace Engine
