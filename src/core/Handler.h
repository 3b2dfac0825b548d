#pragma once

#include "platform/core/Component.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace Managers {

// A member function bound to one object, kept as the object pointer, the member pointer's bytes
// and a thunk that knows the class: no heap. Two handlers are equal when
// they name the same object and the same member function, which is what unsubscribing matches.
// The handler does not keep its object alive; the bus lists are emptied before a scene goes, and
// a component destroyed before that is skipped rather than called.
template <class... Args> class Handler {
public:
    template <class D, class C, class... P>
    [[nodiscard]] static Handler Bind(D* object, void (C::*method)(P...)) {
        static_assert(std::is_base_of_v<C, D>, "the method must belong to the object's class");
        static_assert(sizeof...(P) == sizeof...(Args), "the handler must take the event's payload");
        static_assert((std::is_convertible_v<Args, P> && ...), "the handler must take the event's payload");
        static_assert(sizeof method <= sizeof(Handler{}.method_), "member pointer larger than expected");
        Handler handler;
        handler.object_ = static_cast<C*>(object);
        std::memcpy(handler.method_, &method, sizeof method);
        handler.call_ = &Call<C, P...>;
        if constexpr (std::is_base_of_v<Engine::Component, D>) {
            handler.life_ = object->life();
            handler.component_ = object;
        }
        return handler;
    }

    // A component hears nothing before its start step has run, nor after it is gone.
    void operator()(Args... args) const {
        if (component_ && (life_.expired() || !component_->started())) return;
        call_(object_, method_, args...);
    }

    [[nodiscard]] bool operator==(const Handler& other) const {
        return object_ == other.object_ && call_ == other.call_ &&
               std::memcmp(method_, other.method_, sizeof method_) == 0;
    }

private:
    using Thunk = void (*)(void* object, const unsigned char* method, Args... args);

    template <class C, class... P> static void Call(void* object, const unsigned char* method, Args... args) {
        void (C::*member)(P...);
        std::memcpy(&member, method, sizeof member);
        (static_cast<C*>(object)->*member)(args...);
    }

    void* object_ = nullptr;
    Thunk call_ = nullptr;
    std::weak_ptr<Engine::Life> life_;             // components only
    const Engine::Component* component_ = nullptr; // components only
    // Two words hold any member function pointer of the Itanium ABI, virtual ones included.
    alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
};

} // namespace Managers
