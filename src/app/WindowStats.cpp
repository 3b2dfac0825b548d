/*
 * Measures how soon and how evenly frames reach the screen, and how much memory the process holds.
 * Times count from the process's own start, worked out once during static initialisation. Shown
 * turns the gap between two frames into a histogram entry and running totals, which the
 * percentile, the frame rate and the printed report read later.
 */
#include "app/WindowStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <time.h>
#include <unistd.h>

namespace {

// The moment the process was made, from the kernel's count of clock ticks since boot (a hundredth
// of a second on Linux), so the dynamic loading before any of our code runs counts too; where it
// cannot be read, the static initialisation of this file.
WindowStats::Clock::time_point ProcessStart() {
    auto now = WindowStats::Clock::now();
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file) return now;
    char text[1024];
    size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The name in brackets may hold spaces; the fields after it are numbers, the start the 20th.
    const char* field = std::strrchr(text, ')');
    // The first space found stands before the process state and the 20th before the start time;
    // too short a text leaves field null, which ends the loop.
    for (int i = 0; field && i < 20; ++i)
        field = std::strchr(field + 1, ' ');
    timespec boot{};
    long ticks = sysconf(_SC_CLK_TCK);
    if (!field || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return now;
    // With 100 ticks a second, a start of 12345 is 123.45 s after boot; if the boot clock reads
    // 125.45, the process is 2 s old. Subtracting that age from now avoids mixing the zero points
    // of two clocks.
    double startedAfterBoot =
        static_cast<double>(std::strtoull(field + 1, nullptr, 10)) / static_cast<double>(ticks);
    double sinceStart =
        static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 - startedAfterBoot;
    if (sinceStart < 0 || sinceStart > 60) return now;
    return now - std::chrono::duration_cast<WindowStats::Clock::duration>(
                     std::chrono::duration<double>(sinceStart));
}

const WindowStats::Clock::time_point kStarted = ProcessStart();

double MsBetween(WindowStats::Clock::time_point from, WindowStats::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A "Name:   1234 kB" line of the kernel's status file; 0 where there is none.
int64_t StatusKb(const char* name) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    int64_t kb = 0;
    size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            // The colon test rejects longer names with the same beginning; strtoll skips the
            // padding and stops before the unit.
            kb = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    std::fclose(file);
    return kb;
}

} // namespace

WindowStats::Clock::time_point WindowStats::Launch() {
    return kStarted;
}

void WindowStats::Shown(Clock::time_point at, bool measured, bool levelScene) {
    if (!anyShown_) {
        anyShown_ = true;
        firstFrameMs_ = MsBetween(kStarted, at);
    }
    if (levelScene && !levelShown_) {
        levelShown_ = true;
        firstLevelFrameMs_ = MsBetween(kStarted, at);
    }
    // The gap runs from the previous call, measured or not, so some frame must be shown before the
    // first measured one; until then previous_ is the clock's epoch.
    if (measured) {
        double ms = MsBetween(previous_, at);
        // A frame of 16.67 ms gives 833.5 and lands in bucket 833; one of 250 ms gives 12500 and
        // is clamped to 9999.
        auto bucket = static_cast<int>(ms / kBucketMs);
        ++buckets_[static_cast<size_t>(std::clamp(bucket, 0, kBuckets - 1))];
        ++measured_;
        measuredMs_ += ms;
        worstMs_ = std::max(worstMs_, ms);
    }
    previous_ = at;
}

void WindowStats::SampleMemory() {
    int64_t now = StatusKb("VmRSS");
    residentKb_ = now;
    // The racing peak starts with the first measured frame, so higher readings before it are left
    // out.
    if (measured_ > 0) racingResidentKb_ = std::max(racingResidentKb_, now);
}

double WindowStats::framesPerSecond() const {
    return measuredMs_ > 0 ? static_cast<double>(measured_) * 1000.0 / measuredMs_ : 0.0;
}

double WindowStats::Percentile(double fraction) const {
    if (measured_ == 0) return 0;
    // For 0.95 of 30 frames this is 28.5, rounded up to 29.
    auto wanted = static_cast<int64_t>(std::ceil(fraction * static_cast<double>(measured_)));
    int64_t seen = 0;
    for (int i = 0; i < kBuckets; ++i) {
        seen += buckets_[static_cast<size_t>(i)];
        // The bucket's upper edge is the answer: bucket 833 gives 16.68 ms. Wanting at least one
        // frame keeps a fraction of 0 from stopping at an empty bucket.
        if (seen >= std::max<int64_t>(wanted, 1)) return (i + 1) * kBucketMs;
    }
    return kBuckets * kBucketMs;
}

void WindowStats::Print(std::ostream& out) const {
    char line[200];
    auto put = [&](const char* label, const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        out << label << ": " << line << '\n';
    };
    put("first frame ms", "%.1f", firstFrameMs_);
    if (levelShown_) put("first level frame ms", "%.1f", firstLevelFrameMs_);
    put("frames per second", "%.1f (%lld frames after the level start)", framesPerSecond(),
        static_cast<long long>(measured_));
    put("95th percentile frame ms", "%.2f", Percentile(0.95));
    put("worst shown frame ms", "%.2f", worstMs_);
    put("resident kB racing", "%lld", static_cast<long long>(racingResidentKb_));
    put("peak resident kB", "%lld", static_cast<long long>(StatusKb("VmHWM")));
}
