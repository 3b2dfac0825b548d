#pragma once

#include "platform/core/Component.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Weak.h"
#include "platform/core/World.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

// Delayed calls: a function of a component, known by a name, run once after a delay in game
// seconds (frozen at time scale 0), or repeatedly. Runs in AfterUpdate after the sequences, in
// schedule order, at most once a frame per call, and never in the frame it was scheduled in. A
// call lives as long as its owner component: it still runs while the owner is disabled or its
// object inactive, and ends quietly once the owner is destroyed. Writes no trace of its own.
//
// A name is kept inside the call, so scheduling one in play takes nothing from the heap; a name
// longer than kMaxNameLength is a programming error and throws std::length_error.
class Invoker : public FrameSystem {
public:
    static constexpr int kOrder = 101;
    static constexpr size_t kMaxNameLength = 47;

    explicit Invoker(World& world);

    [[nodiscard]] int Order() const override { return kOrder; }
    void AfterUpdate() override;
    void SceneUnloaded() override;

    // An `interval` above 0 repeats the call every `interval` seconds after the first; each
    // repeat is due `interval` after the previous due time, so repeats do not drift.
    void Schedule(Component& owner, std::string_view name, std::function<void()> call, float delaySeconds,
                  float intervalSeconds = 0);
    // The same with the owner handed to the call, which lets a bound member function fit in the
    // function's own storage instead of the heap.
    void Schedule(Component& owner, std::string_view name, std::function<void(Component&)> call,
                  float delaySeconds, float intervalSeconds = 0);
    void Cancel(const Component& owner, std::string_view name);
    void Cancel(const Component& owner);
    [[nodiscard]] bool IsInvoking(const Component& owner, std::string_view name) const;
    [[nodiscard]] bool IsInvoking(const Component& owner) const;

private:
    struct Call {
        Weak<Component> owner;
        char name[kMaxNameLength] = {};
        uint8_t nameLength = 0;
        std::function<void(Component&)> call;
        double dueAt = 0; // game seconds
        float interval = 0;
        bool repeating = false;
        bool live = true;
        int64_t scheduledFrame = 0;
    };

    [[nodiscard]] static bool Pending(const Call& call, const Component& owner);
    [[nodiscard]] static bool Named(const Call& call, std::string_view name);
    void Compact();

    World& world_;
    std::vector<Call> calls_; // in schedule order
    bool inPass_ = false;
};

namespace internal {
// The owner comes at the call: a member function pointer alone is as large as the function's
// own storage, with the owner beside it the call would be allocated.
template <class C, class F> std::function<void(Component&)> BindCall(F fn) {
    if constexpr (std::is_member_function_pointer_v<F>)
        return [fn](Component& owner) { (static_cast<C&>(owner).*fn)(); };
    else
        return [fn = std::move(fn)](Component&) mutable { fn(); };
}
} // namespace internal

// `call` is a member function of the owner's class (`&Player::GameOver`) or any callable.
template <class C, class F>
requires std::is_base_of_v<Component, C>
void Invoke(C& owner, std::string_view name, F call, float delaySeconds) {
    owner.world().template System<Invoker>().Schedule(owner, name, internal::BindCall<C>(std::move(call)),
                                                      delaySeconds);
}

// First after `delaySeconds`, then every `intervalSeconds` until cancelled or the owner dies.
template <class C, class F>
requires std::is_base_of_v<Component, C>
void InvokeRepeating(C& owner, std::string_view name, F call, float delaySeconds, float intervalSeconds) {
    owner.world().template System<Invoker>().Schedule(owner, name, internal::BindCall<C>(std::move(call)),
                                                      delaySeconds, intervalSeconds);
}

void CancelInvoke(Component& owner, std::string_view name);
void CancelInvoke(Component& owner);
[[nodiscard]] bool IsInvoking(Component& owner, std::string_view name);
[[nodiscard]] bool IsInvoking(Component& owner);

} // namespace Engine
