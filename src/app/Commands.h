#pragma once

#include <cstdint>
#include <string>

struct SessionOptions;

// The subcommands of rimeway beyond the parsing of their options. Each returns the process's
// exit code: 0 done, 1 a failure at run time, 2 bad usage or bad input; errors go to stderr as
// one line.

struct PlayOptions {
    std::string dataDir; // empty: the default data folder
    int width = 540, height = 960;
    bool fullscreen = false;
    uint64_t seed = 1;
    std::string trace; // empty: no trace
    std::string scene; // a content scene to open alone instead of booting (the dresser); needs a window
    // The same meaning as for sim; with none of them the game plays as a player launches it.
    int level = -1;
    bool bot = false;
    double seconds = 0;
    int levels = 0;
    // No frame-rate hold and no vertical sync: frames as fast as the machine draws them.
    bool uncapped = false;
    // Figures at the end: sim's, the frame rate and frame times of the window, memory.
    bool stats = false;
};
int RunPlay(const PlayOptions& options);

struct ScreenshotOptions {
    std::string out;
    int level = -1;  // -1 boots from the loading scene
    double at = 3.0; // unscaled seconds into the run
    std::string input;
    bool bot = false;
    int width = 540, height = 960;
    std::string dataDir;
    uint64_t seed = 1;
    std::string scene; // a content scene to open alone instead of the build (the dresser)
};
int RunScreenshot(const ScreenshotOptions& options);

// A headless run; with `printStats` its figures go to stdout at the end.
int RunSim(const SessionOptions& options, bool printStats);
