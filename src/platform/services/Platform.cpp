/*
 * Works out the device family afresh on each call: an override set in code wins over the
 * environment variable.
 */
#include "platform/services/Platform.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace Engine {

namespace {
std::optional<DevicePlatform>& Override() {
    static std::optional<DevicePlatform> value;
    return value;
}
} // namespace

DevicePlatform CurrentPlatform() {
    if (Override()) return *Override();
    const char* env = std::getenv("RIMEWAY_PLATFORM");
    std::string name = env ? env : "";
    // The match is exact, so "iOS" or an unknown name falls through to Desktop.
    if (name == "ios") return DevicePlatform::IOS;
    if (name == "android") return DevicePlatform::Android;
    return DevicePlatform::Desktop;
}

void OverridePlatform(DevicePlatform platform) {
    Override() = platform;
}

} // namespace Engine
