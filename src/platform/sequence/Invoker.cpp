/*
 * Keeps delayed calls in one vector and runs the due ones from AfterUpdate. Cancelling, finishing
 * or losing the owner only clears an entry's live flag; Compact erases such entries later, outside
 * a pass. That keeps indices valid while a running call schedules or cancels others. The free
 * functions at the end reach the Invoker through the owner's world.
 */
#include "platform/sequence/Invoker.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequence.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Engine {

Invoker::Invoker(World& world) : world_(world) {
    calls_.reserve(64);
}

// Wraps the call so that it ignores the owner it is handed, leaving one form to store and run.
void Invoker::Schedule(Component& owner, std::string_view name, std::function<void()> call,
                       float delaySeconds, float intervalSeconds) {
    Schedule(
        owner, name, [call = std::move(call)](Component&) { call(); }, delaySeconds, intervalSeconds);
}

void Invoker::Schedule(Component& owner, std::string_view name, std::function<void(Component&)> call,
                       float delaySeconds, float intervalSeconds) {
    // Checked before anything is built: a cut name would no longer match its Cancel.
    if (name.size() > kMaxNameLength)
        throw std::length_error("the delayed call name \"" + std::string(name) + "\" is longer than " +
                                std::to_string(kMaxNameLength) + " characters");
    const Time& t = world_.time();
    Call entry;
    entry.owner = WeakRef(&owner);
    name.copy(entry.name, name.size());
    entry.nameLength = static_cast<uint8_t>(name.size());
    entry.call = std::move(call);
    // An absolute time: a delay of 2 scheduled at 10 is due at 12, and later changes of the time
    // scale need no correction.
    entry.dueAt = t.time + delaySeconds;
    entry.interval = intervalSeconds;
    entry.repeating = intervalSeconds > 0;
    entry.scheduledFrame = t.frameCount;
    calls_.push_back(std::move(entry));
}

// The address is compared first, then the owner's liveness: a new component may sit at the address
// of a destroyed one and must not take over its calls.
bool Invoker::Pending(const Call& call, const Component& owner) {
    return call.live && call.owner.GetUnchecked() == &owner && call.owner;
}

// A name of the full 47 characters leaves no room for a terminator, so the stored length bounds
// the view.
bool Invoker::Named(const Call& call, std::string_view name) {
    return std::string_view(call.name, call.nameLength) == name;
}

void Invoker::Cancel(const Component& owner, std::string_view name) {
    for (Call& call : calls_)
        if (Pending(call, owner) && Named(call, name)) call.live = false;
}

void Invoker::Cancel(const Component& owner) {
    for (Call& call : calls_)
        if (Pending(call, owner)) call.live = false;
}

bool Invoker::IsInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& call) { return Pending(call, owner) && Named(call, name); });
}

bool Invoker::IsInvoking(const Component& owner) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& call) { return Pending(call, owner); });
}

void Invoker::AfterUpdate() {
    const Time& t = world_.time();
    inPass_ = true;
    // Calls scheduled during the pass are not due before the next frame.
    size_t count = calls_.size();
    for (size_t i = 0; i < count; ++i) {
        Call& entry = calls_[i];
        if (!entry.live) continue;
        Component* owner = entry.owner.Get();
        if (!owner || owner->object().destroyPending()) {
            entry.live = false;
            continue;
        }
        // The frame test holds back even a call with no delay until the next frame. The slack lets
        // a call due at 12 run in a frame at 11.999995.
        if (t.frameCount <= entry.scheduledFrame || t.time + kWaitSlack < entry.dueAt) continue;
        // Held here while it runs: it may schedule calls and so move the vector under itself.
        std::function<void(Component&)> call = std::move(entry.call);
        bool repeating = entry.repeating;
        if (repeating) {
            // Moves on by one interval however late the frame is. With an interval of 0.1, a call
            // due at 1.0 that runs at 1.35 is next due at 1.1, so it catches up at one run per
            // frame.
            entry.dueAt += entry.interval;
            entry.scheduledFrame = t.frameCount;
        } else {
            entry.live = false;
        }
        call(*owner);
        // Goes through the index because `entry` may dangle after the call. A call that cancelled
        // itself is no longer live and does not get its function back.
        if (repeating && calls_[i].live) calls_[i].call = std::move(call);
    }
    inPass_ = false;
    Compact();
}

// Drops the calls of destroyed owners at once; those whose owner outlives the scene stay
// scheduled.
void Invoker::SceneUnloaded() {
    for (Call& call : calls_)
        if (!call.owner) call.live = false;
    Compact();
}

// Erasing during a pass would shift the entries under its index, so the pass compacts once at its
// end. Erasing keeps the schedule order.
void Invoker::Compact() {
    if (inPass_) return;
    std::erase_if(calls_, [](const Call& c) { return !c.live; });
}

// A world that has no Invoker has nothing to cancel.
void CancelInvoke(Component& owner, std::string_view name) {
    if (Invoker* invoker = owner.world().FindSystem<Invoker>()) invoker->Cancel(owner, name);
}

void CancelInvoke(Component& owner) {
    if (Invoker* invoker = owner.world().FindSystem<Invoker>()) invoker->Cancel(owner);
}

bool IsInvoking(Component& owner, std::string_view name) {
    Invoker* invoker = owner.world().FindSystem<Invoker>();
    return invoker && invoker->IsInvoking(owner, name);
}

bool IsInvoking(Component& owner) {
    Invoker* invoker = owner.world().FindSystem<Invoker>();
    return invoker && invoker->IsInvoking(owner);
}

} // namespace Engine
