#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <iosfwd>

// The figures of a played run that a headless one has not: how fast frames reach the screen and
// how much memory the process holds. Frame times go into fixed buckets, so measuring allocates
// nothing while the game runs.
class WindowStats {
public:
    using Clock = std::chrono::steady_clock;

    // A frame was shown at `at`. `measured` says whether it counts for the frame rate (the race,
    // after the level start); the first frame and the first level frame are noted either way.
    void Shown(Clock::time_point at, bool measured, bool levelScene);
    // The process's resident memory now, in kB, and the most it has held; 0 where unknown.
    void SampleMemory();

    [[nodiscard]] int64_t measuredFrames() const { return measured_; }
    [[nodiscard]] double framesPerSecond() const;
    // The frame time, in ms, that `fraction` of the measured frames do not exceed.
    [[nodiscard]] double Percentile(double fraction) const;
    [[nodiscard]] double worstMs() const { return worstMs_; }
    void Print(std::ostream& out) const;

    // When the process started, to a hundredth of a second.
    static Clock::time_point Launch();

    static constexpr double kBucketMs = 0.02;
    static constexpr int kBuckets = 10000; // up to 200 ms; longer frames share the last bucket

private:
    std::array<uint32_t, kBuckets> buckets_{};
    int64_t measured_ = 0;
    double measuredMs_ = 0, worstMs_ = 0;
    bool anyShown_ = false, levelShown_ = false;
    Clock::time_point previous_;
    double firstFrameMs_ = 0, firstLevelFrameMs_ = 0;
    int64_t residentKb_ = 0, racingResidentKb_ = 0;
};
