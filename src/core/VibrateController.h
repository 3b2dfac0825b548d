#pragma once

namespace Utilities {

// The game's three haptic patterns. Desktops have no motor, so the timed ones do nothing there.
class VibrateController {
public:
    static void VibrateSinglePop();
    static void VibrateSinglePeek();
    static void VibrateSingleNope();
};

} // namespace Utilities
