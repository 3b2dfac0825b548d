#pragma once

#include <string>

namespace Engine {

// The wall clock the game reads (stopwatches, stored timestamps). Headless runs fix it to the
// running world's unscaled time from a fixed epoch, so a run is the same at any machine speed;
// only play reads the real clock.
class Clock {
public:
    enum class Mode { Real, Fixed };
    static void SetMode(Mode mode);
    [[nodiscard]] static Mode mode();
    // Monotonic seconds.
    [[nodiscard]] static double Now();
    // ISO 8601 UTC, e.g. "2026-01-01T00:00:02.500Z".
    [[nodiscard]] static std::string UtcIso();
    // The same into `text`, which it returns: the string is too long to be made without the heap.
    static constexpr int kIsoSize = 96; // room for any year
    static const char* UtcIso(char (&text)[kIsoSize]);
};

// A monotonic stopwatch on Clock::Now(); created stopped.
class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset();
    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] double ElapsedSeconds() const;

private:
    double startedAt_ = 0;
    double accumulated_ = 0;
    bool running_ = false;
};

} // namespace Engine
