/*
 * Checks frame statistics by handing Shown made-up time points, so no test waits for real frames.
 * A frame time is the distance from the call before, so the first two tests open with an
 * unmeasured call.
 */
#include "app/WindowStats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

namespace {

using std::chrono::microseconds;

TEST(WindowStats, FrameRateAndPercentileCountOnlyMeasuredFrames) {
    auto stats = std::make_unique<WindowStats>();
    auto t = WindowStats::Clock::now();
    stats->Shown(t, false, false); // the first frame: noted, not a frame time
    // Ninety frames of 4 ms and ten of 20 ms after it.
    for (int i = 0; i < 100; ++i) {
        t += microseconds(i < 90 ? 4000 : 20000);
        stats->Shown(t, true, true);
    }
    EXPECT_EQ(stats->measuredFrames(), 100);
    // The measured time is 90 * 4 ms + 10 * 20 ms = 0.56 s.
    EXPECT_NEAR(stats->framesPerSecond(), 100 / 0.56, 0.01);
    // Ninety of the hundred frames take 4 ms, so 0.90 still falls among them and 0.95 among the
    // slow ones.
    EXPECT_NEAR(stats->Percentile(0.90), 4.0, WindowStats::kBucketMs + 1e-9);
    EXPECT_NEAR(stats->Percentile(0.95), 20.0, WindowStats::kBucketMs + 1e-9);
    EXPECT_NEAR(stats->worstMs(), 20.0, 1e-6);
}

TEST(WindowStats, AFrameLongerThanTheBucketsCountsInTheLast) {
    auto stats = std::make_unique<WindowStats>();
    auto t = WindowStats::Clock::now();
    stats->Shown(t, false, false);
    stats->Shown(t + std::chrono::seconds(1), true, false);
    // The percentile stops at the end of the bucket range, while the worst time keeps the real
    // 1000 ms.
    EXPECT_NEAR(stats->Percentile(0.95), WindowStats::kBuckets * WindowStats::kBucketMs, 1e-9);
    EXPECT_NEAR(stats->worstMs(), 1000.0, 1e-6);
}

TEST(WindowStats, NoMeasuredFrameGivesZerosAndStillPrints) {
    WindowStats stats;
    EXPECT_EQ(stats.framesPerSecond(), 0);
    EXPECT_EQ(stats.Percentile(0.95), 0);
    std::ostringstream out;
    stats.Print(out);
    EXPECT_NE(out.str().find("frames per second: 0.0"), std::string::npos);
    EXPECT_EQ(out.str().find("first level frame"), std::string::npos);
}

} // namespace
