/*
 * Turns vibration requests into trace lines, behind one process-wide switch that starts on and
 * that Initialize does not consult.
 */
#include "platform/services/Haptics.h"

#include "platform/core/World.h"

namespace Engine {

namespace {
bool enabled_ = true;

// The default of -1 marks a call without a duration, so Vibrate(0) still writes its argument while
// Pop writes none.
void TraceCall(const char* call, int milliseconds = -1) {
    World* w = World::TryCurrent();
    if (!w || !w->trace().Enabled()) return;
    auto line = w->trace().Begin("haptic");
    line.Str("call", call);
    if (milliseconds >= 0) line.BeginArgs().ArgInt(milliseconds).EndArgs();
}
} // namespace

void Haptics::Initialize() {
    TraceCall("Initialize");
}

void Haptics::Vibrate(int milliseconds) {
    if (!enabled_) return;
    TraceCall("Vibrate", milliseconds);
}

void Haptics::Pop() {
    if (!enabled_) return;
    TraceCall("Pop");
}

void Haptics::Nope() {
    if (!enabled_) return;
    TraceCall("Nope");
}

void Haptics::SetEnabled(bool enabled) {
    enabled_ = enabled;
}

bool Haptics::enabled() {
    return enabled_;
}

} // namespace Engine
