#pragma once

#include <string_view>

namespace Engine {

// The device family the game believes it runs on. Desktop builds report Desktop unless
// RIMEWAY_PLATFORM (ios, android) says otherwise, which is how the mobile branches are tested.
enum class DevicePlatform { Desktop, IOS, Android };

[[nodiscard]] DevicePlatform CurrentPlatform();
[[nodiscard]] inline bool IsMobilePlatform() {
    return CurrentPlatform() != DevicePlatform::Desktop;
}
void OverridePlatform(DevicePlatform platform);

} // namespace Engine
