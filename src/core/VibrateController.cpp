/*
 * Maps three named patterns to haptics calls; the two timed ones check for a mobile platform
 * first, while the third calls Haptics directly.
 */
#include "core/VibrateController.h"

#include "platform/services/Haptics.h"
#include "platform/services/Platform.h"

namespace Utilities {

void VibrateController::VibrateSinglePop() {
    if (Engine::IsMobilePlatform()) Engine::Haptics::Vibrate(50);
}

void VibrateController::VibrateSinglePeek() {
    if (Engine::IsMobilePlatform()) Engine::Haptics::Vibrate(100);
}

void VibrateController::VibrateSingleNope() {
    Engine::Haptics::Nope();
}

} // namespace Utilities
