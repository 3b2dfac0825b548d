/*
 * Code that includes this gets the coroutine names from the standard header where there is one,
 * and otherwise from the definitions below. In those, a handle is just the address of a coroutine
 * frame, and resuming, destroying and reaching the promise go through compiler built-ins on that
 * address. A handle owns nothing: copies share one frame, which must be destroyed once at most.
 */
#pragma once

// The coroutine library types. A C++ library without <coroutine> (libc++ before 14 keeps it in
// <experimental/coroutine>, which clang 14 no longer looks in) gets them here over the
// compiler's built-ins, with the standard names the compiler looks for.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <functional>

namespace std {

template <class Result, class... Args> struct coroutine_traits {
    using promise_type = typename Result::promise_type;
};

template <class Promise = void> class coroutine_handle;

template <> class coroutine_handle<void> {
public:
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static constexpr coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    constexpr void* address() const noexcept { return frame_; }
    constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
    // Meaningful only while the coroutine is suspended, and the handle must not be null; neither
    // is checked.
    bool done() const { return __builtin_coro_done(frame_); }
    void operator()() const { resume(); }
    void resume() const { __builtin_coro_resume(frame_); }
    void destroy() const { __builtin_coro_destroy(frame_); }

protected:
    void* frame_ = nullptr;
};

// Adds no data to the untyped handle, so passing one to an await_suspend that takes the untyped
// form loses nothing.
template <class Promise> class coroutine_handle : public coroutine_handle<void> {
public:
    using coroutine_handle<void>::coroutine_handle;
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    static coroutine_handle from_promise(Promise& promise) noexcept {
        coroutine_handle h;
        // The last argument picks the direction: true goes from the promise back to its frame,
        // false, as in promise(), from the frame to its promise. Both pass the same alignment,
        // because the distance between the two depends on it.
        h.frame_ = __builtin_coro_promise(&promise, alignof(Promise), true);
        return h;
    }
    Promise& promise() const {
        return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
    }
};

template <class Promise> bool operator==(coroutine_handle<Promise> a, coroutine_handle<Promise> b) noexcept {
    return a.address() == b.address();
}

struct suspend_always {
    constexpr bool await_ready() const noexcept { return false; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

struct suspend_never {
    constexpr bool await_ready() const noexcept { return true; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

} // namespace std
#endif
