/*
 * Traces the social calls and plays out the initialisation: Init stores its callback in a frame
 * system, whose next BeginFrame settles the outcome and then calls it.
 */
#include "platform/services/SocialPlatform.h"

#include "platform/core/World.h"

#include <cstdlib>

namespace Engine {

namespace {
bool gInitialized = false;

// The default of -1 means no value to write; 0 and 1 are traced as false and true.
void TraceCall(const char* call, int arg = -1) {
    if (World* w = World::TryCurrent(); w && w->trace().Enabled()) {
        auto line = w->trace().Begin("social");
        line.Str("call", call);
        if (arg >= 0) line.Bool("value", arg != 0);
    }
}

// Delivers the completion one frame later, on the main thread, like the real SDK.
class PendingInit : public FrameSystem {
public:
    explicit PendingInit(World&) {}
    // There is one slot, so a second Init before the next frame replaces the first callback.
    void Deliver(std::function<void()> callback) { pending_ = std::move(callback); }
    void BeginFrame() override {
        if (!pending_) return;
        auto callback = std::move(pending_);
        // Emptied before the call, so a callback that runs Init again has its new request kept.
        pending_ = nullptr;
        const char* fail = std::getenv("RIMEWAY_SOCIAL_FAIL");
        // Set before the callback, which can then read the outcome from IsInitialized().
        gInitialized = !(fail && *fail);
        callback();
    }

private:
    std::function<void()> pending_;
};
} // namespace

bool SocialPlatform::IsInitialized() {
    return gInitialized;
}

void SocialPlatform::Init(std::function<void()> onInitComplete) {
    TraceCall("Init");
    World::Current().System<PendingInit>().Deliver(std::move(onInitComplete));
}

void SocialPlatform::ActivateApp() {
    TraceCall("ActivateApp");
}

void SocialPlatform::SetAdvertiserTrackingEnabled(bool enabled) {
    TraceCall("SetAdvertiserTrackingEnabled", enabled ? 1 : 0);
}

void SocialPlatform::ResetForTests() {
    gInitialized = false;
}

} // namespace Engine
