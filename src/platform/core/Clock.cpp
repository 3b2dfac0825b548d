/*
 * Supplies time from one process-wide mode: either the system's clocks or the current world's
 * unscaled time. In fixed mode the timestamps are derived from Now(), and stopwatches read Now()
 * in both modes, so they advance only as the world does. Changing the mode while a stopwatch runs
 * would subtract times with different origins.
 */
#include "platform/core/Clock.h"

#include "platform/core/World.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Engine {

namespace {
// Fixed is the default, so a run that wants real time must call SetMode first.
Clock::Mode gMode = Clock::Mode::Fixed;
// 2026-01-01T00:00:00Z: the fixed epoch of headless runs.
constexpr long long kFixedEpoch = 1767225600;
} // namespace

void Clock::SetMode(Mode mode) {
    gMode = mode;
}

Clock::Mode Clock::mode() {
    return gMode;
}

double Clock::Now() {
    if (gMode == Mode::Fixed) {
        World* world = World::TryCurrent();
        return world ? world->time().unscaledTime : 0.0;
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Clock::UtcIso() {
    char text[kIsoSize];
    return UtcIso(text);
}

const char* Clock::UtcIso(char (&text)[kIsoSize]) {
    long long seconds;
    int millis;
    if (gMode == Mode::Fixed) {
        // At 61.25 s the whole part moves the epoch on by 61 and the rest gives 250 ms, printed as
        // 00:01:01.250.
        double t = Now();
        seconds = kFixedEpoch + static_cast<long long>(t);
        millis = static_cast<int>((t - static_cast<long long>(t)) * 1000.0);
    } else {
        using namespace std::chrono;
        // The steady clock has no calendar origin, so dates need the system clock.
        auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        seconds = ms / 1000;
        millis = static_cast<int>(ms % 1000);
    }
    std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

void Stopwatch::Start() {
    // A second Start keeps the first starting time.
    if (running_) return;
    running_ = true;
    startedAt_ = Clock::Now();
}

void Stopwatch::Stop() {
    if (!running_) return;
    // Runs add up: 2 s, a pause, then 3 s make 5.
    accumulated_ += Clock::Now() - startedAt_;
    running_ = false;
}

void Stopwatch::Reset() {
    running_ = false;
    accumulated_ = 0;
}

double Stopwatch::ElapsedSeconds() const {
    return accumulated_ + (running_ ? Clock::Now() - startedAt_ : 0.0);
}

} // namespace Engine
