#pragma once

namespace Engine {

// The haptics package. Desktops have no vibration motor: every call only leaves a trace line.
class Haptics {
public:
    static void Initialize();
    static void Vibrate(int milliseconds);
    // A 50 ms vibration on a mobile device, nothing elsewhere.
    static void Pop();
    // A short pattern of pulses, played once.
    static void Nope();
    // The player's switch: while off, no call reaches the motor.
    static void SetEnabled(bool enabled);
    [[nodiscard]] static bool enabled();
};

} // namespace Engine
