#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace Engine {
class Input;
class World;
} // namespace Engine

struct SessionOptions {
    int level = -1;    // build index to open first; -1 boots like a launch, from the loading scene
    std::string scene; // a scene file of the content, opened alone outside the build order (the dresser)
    uint64_t seed = 1;
    std::string inputFile; // an input script; empty for none
    bool bot = false;
    bool solo = false;      // the player's racer touches nothing; the run ends with the opponent's ride
    double seconds = 0;     // unscaled seconds of run; 0 runs until something else ends it
    std::string untilEvent; // a bus event that ends the run at the end of the frame that raised it
    int levels = 0;         // level ends that end the run; 0 for no limit
    std::string tracePath;  // empty: no trace
    std::string dataDir;    // empty: the player's default data folder
    int width = 540;
    int height = 960;
    bool realClock = false;   // only a played session reads the wall clock
    bool soundDevice = false; // a played session plays through the sound card, if there is one
    std::string audioOut;     // headless: render the mix through the loopback device into this WAV
};

struct SessionStats {
    int64_t frames = 0;
    int64_t physicsSteps = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    double totalFrameMicros = 0;
    double worstFrameMicros = 0;
    // Heap allocations are counted from the end of the frame that raised ONLevelStart; until one
    // does, from the end of the frame that ran the starts of the last scene loaded.
    int64_t allocationsFromFrame = 0;
    uint64_t allocationsAtBaseline = 0;
    uint64_t allocationsSinceBaseline = 0;
    bool levelStarted = false;
};

// One run of the game: the world with every component type known, the preference store of the
// data folder, the build list, the trace, the seeded generator and scripted input. Headless runs
// call RunHeadless; a windowed driver calls Open, then Frame once per displayed frame, feeding
// the window's pointer events to input() in between. Only one session lives at a time.
class Session {
public:
    explicit Session(SessionOptions options);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Everything up to and including the first scene. Returns 0, or an exit code (2 for bad usage
    // or content, 1 for a failure of the machine) with `error` set to one line.
    int Open(std::string& error);
    // One frame of `unscaledDeltaTime` seconds; false once the run is over.
    bool Frame(float unscaledDeltaTime);
    // Ends the run: the application-quit callbacks, unless it failed. Returns the exit code.
    int Close(std::string& error);

    // Open, frames of 1/60 s until the run ends, Close.
    int RunHeadless(std::string& error);

    [[nodiscard]] Engine::World& world();
    [[nodiscard]] Engine::Input& input();
    [[nodiscard]] const SessionStats& stats() const { return stats_; }
    void PrintStats(std::ostream& out) const;

    static constexpr float kFixedFrameTime = 1.0f / 60;

private:
    struct State;
    SessionOptions options_;
    SessionStats stats_;
    std::unique_ptr<State> state_;
};
