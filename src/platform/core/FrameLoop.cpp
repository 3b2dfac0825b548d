#include "platform/core/FrameLoop.h"

#include <chrono>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <thread>
#endif

namespace Engine {

#ifdef __EMSCRIPTEN__

namespace {

struct BrowserLoop {
    FrameLoop loop;
    double last = 0;
};

void BrowserFrame(void* argument) {
    auto* state = static_cast<BrowserLoop*>(argument);
    double now = emscripten_get_now();
    double seconds = (now - state->last) / 1000;
    state->last = now;
    if (state->loop.frame(seconds)) return;
    emscripten_cancel_main_loop();
    state->loop.finish();
    delete state;
}

} // namespace

void RunFrameLoop(FrameLoop loop) {
    auto* state = new BrowserLoop{std::move(loop), emscripten_get_now()};
    // Rate 0: the browser's own frame callback (requestAnimationFrame). No simulated infinite
    // loop: this returns, and the state above is owned by the callback.
    emscripten_set_main_loop_arg(BrowserFrame, state, 0, false);
}

#else

void RunFrameLoop(FrameLoop loop) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto due = last;
    for (;;) {
        auto now = Clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!loop.frame(seconds)) break;
        int fps = loop.framesPerSecond ? loop.framesPerSecond() : 60;
        if (fps <= 0) continue; // uncapped: the next frame at once
        auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        due += period;
        // Far behind (a stall): start the rhythm again from now rather than rushing to catch up.
        if (Clock::now() > due + period) due = Clock::now();
        std::this_thread::sleep_until(due);
    }
    loop.finish();
}

#endif

} // namespace Engine
