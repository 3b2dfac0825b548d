#pragma once

#include "platform/sequence/Coroutine.h"
#include "platform/sequence/SequenceFrames.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

class Sequencer;

// Timed sequences, delayed calls and tweens: the routines that run across frames.
//
// A sequence is a coroutine returning Sequence that a component starts with StartSequence (see
// Sequencer.h). It runs at once up to its first wait, then on in the frame's AfterUpdate phase,
// after the per-frame updates, in start order. It ends when it returns, when it is stopped, when
// its owner component is destroyed, or when its owner's object is found inactive at its turn:
// routines belong to live, visible things. Disabling only the component does not end it.
//
//     Engine::Sequence Fader::FadeRoutine(float duration) {  // parameters by value
//         for (float t = 0; t <= duration; t += world().time().deltaTime) {
//             Apply(t / duration);
//             co_await Engine::NextFrame();
//         }
//     }
//
// Rules that bite with g++ 12: coroutine parameters taken by reference dangle after the first
// wait, so take them by value; a lambda with captures written inside a co_await expression is
// freed twice, so bind it to a named variable first. A stopped sequence's frame is destroyed
// after its owner may already be gone: destructors of its locals must not touch the owner.

// Game and unscaled waits end in the first frame whose clock is within this many seconds of the
// due time, so float frame times that sum to a hair under the wait do not cost an extra frame.
inline constexpr double kWaitSlack = 1e-5;

class Sequence {
public:
    enum class Wait : uint8_t { NextFrame, GameSeconds, UnscaledSeconds };

    struct promise_type {
        Sequencer* sequencer = nullptr; // set when started
        Wait wait = Wait::NextFrame;
        double dueAt = 0;           // on the clock named by `wait`
        int64_t suspendedFrame = 0; // a wait never ends in the frame it began
        std::exception_ptr error;

        // Frames come from a pool of reused blocks (SequenceFrames.h).
        static void* operator new(std::size_t size) { return internal::AllocateSequenceFrame(size); }
        static void operator delete(void* frame, std::size_t size) {
            internal::FreeSequenceFrame(frame, size);
        }

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        // Starts suspended; StartSequence runs it to its first wait.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        void Suspend(Wait kind, float seconds);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (frame_) frame_.destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (frame_) frame_.destroy();
    }

    // Hands the frame over to the sequencer, which destroys it from then on.
    [[nodiscard]] Handle Release() { return std::exchange(frame_, {}); }

private:
    explicit Sequence(Handle frame) : frame_(frame) {}
    Handle frame_;
};

// What a sequence co_awaits; usable only inside a Sequence coroutine.
class SequenceWait {
public:
    constexpr SequenceWait(Sequence::Wait kind, float seconds) : kind_(kind), seconds_(seconds) {}
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle frame) const noexcept { frame.promise().Suspend(kind_, seconds_); }
    void await_resume() const noexcept {}

private:
    Sequence::Wait kind_;
    float seconds_;
};

// Resumes in the next frame's AfterUpdate.
[[nodiscard]] constexpr SequenceWait NextFrame() {
    return {Sequence::Wait::NextFrame, 0};
}
// Game seconds: frozen while the time scale is 0. Resumes no earlier than the next frame.
[[nodiscard]] constexpr SequenceWait WaitSeconds(float seconds) {
    return {Sequence::Wait::GameSeconds, seconds};
}
// Unscaled seconds: runs on while the game is frozen. Resumes no earlier than the next frame.
[[nodiscard]] constexpr SequenceWait WaitUnscaledSeconds(float seconds) {
    return {Sequence::Wait::UnscaledSeconds, seconds};
}

} // namespace Engine
