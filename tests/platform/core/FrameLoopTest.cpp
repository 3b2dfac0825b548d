/*
 * Drives a frame loop to its end through the functions it is given. The loop is moved into the
 * call, so the counted pointer shows whether those functions were destroyed by its return.
 */
#include "platform/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(FrameLoop, RunsFramesUntilOneSaysStopThenFinishesOnce) {
    std::vector<double> seconds;
    std::vector<int> order;
    auto owned = std::make_shared<int>(0);
    Engine::FrameLoop loop;
    loop.frame = [&, owned](double s) {
        seconds.push_back(s);
        order.push_back(1);
        // The size includes this frame's push, so the fourth call is the first to return false.
        return seconds.size() < 4;
    };
    loop.framesPerSecond = [] { return 1000; };
    loop.finish = [&] { order.push_back(2); };
    Engine::RunFrameLoop(std::move(loop));

    EXPECT_EQ(order, (std::vector<int>{1, 1, 1, 1, 2}));
    for (double s : seconds)
        EXPECT_GE(s, 0);
    // What the loop's functions held went with the loop.
    EXPECT_EQ(owned.use_count(), 1);
}

} // namespace
