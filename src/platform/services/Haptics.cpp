#include "platform/services/Haptics.h"

#include "platform/core/World.h"

namespace Engine {

namespace {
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
    TraceCall("Vibrate", milliseconds);
}

void Haptics::Pop() {
    TraceCall("Pop");
}

void Haptics::Nope() {
    TraceCall("Nope");
}

} // namespace Engine
