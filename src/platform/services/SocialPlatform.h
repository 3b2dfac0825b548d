#pragma once

#include <functional>

namespace Engine {

// The social-platform SDK. Initialisation completes at the next frame, on the main thread, and
// fails when RIMEWAY_SOCIAL_FAIL is set (how the failure branch is exercised).
class SocialPlatform {
public:
    [[nodiscard]] static bool IsInitialized();
    static void Init(std::function<void()> onInitComplete);
    static void ActivateApp();
    static void SetAdvertiserTrackingEnabled(bool enabled);
    // Forgets the initialisation, as a new process would.
    static void ResetForTests();
};

} // namespace Engine
