#pragma once

#include <functional>

namespace Engine {

// The played loop: one frame per displayed frame until a frame says stop.
struct FrameLoop {
    // One frame, given the seconds since the previous one; false ends the loop.
    std::function<bool(double seconds)> frame;
    // The rate the desktop holds by sleeping between frames, 0 for none; the browser follows its
    // display.
    std::function<int()> framesPerSecond;
    // Runs once, after the last frame.
    std::function<void()> finish;
};

// The desktop loops here and returns after `finish`. The browser's page cannot be blocked: there
// this returns at once, the page's frame callback runs the frames, and the loop (with whatever
// its functions own) lives on until the last frame.
void RunFrameLoop(FrameLoop loop);

} // namespace Engine
