/*
 * Turns the command line into one call of a command and returns that command's result as the exit
 * status. Options are first bound to local structs and strings, then a single parse checks the
 * text and fills them, and the dispatch at the end picks the command by which subcommand was
 * parsed. Playing is the fallback, so the dresser and a bare call end in the same place. Window
 * and image sizes stay text through the parse and are split into numbers afterwards, just before
 * the command that needs them.
 */
#include "app/AnalyticsReport.h"
#include "app/Commands.h"
#include "app/PrefsCommand.h"
#include "app/Session.h"

#include "platform/core/FloatChars.h"
#include "platform/core/Printable.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// "540x960" into its two positive numbers.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The split is at the first x, so in "540x960x2" the height stops at the second x, short of
    // the end, and the text is refused. A refused text may still have written width or height, so
    // callers use the numbers only after a true result.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [wEnd, wError] = std::from_chars(begin, begin + x, width);
    auto [hEnd, hError] = std::from_chars(begin + x + 1, end, height);
    // Both numbers must use up their whole part: "540 x960" fails because the width ends at the
    // space and not at the x. Each side may be 1 to 16384.
    return wError == std::errc() && hError == std::errc() && wEnd == begin + x && hEnd == end && width > 0 &&
           height > 0 && width <= 16384 && height <= 16384;
}

// Runs are measured in game time and must end: at most a day of it.
constexpr double kLongestRunSeconds = 24 * 60 * 60;

// The library takes an empty string from a validator as acceptance and any other as the error to
// show. The whole text must be a number, so "30s" is refused, while 86400 itself still passes.
// With zeroAllowed false, 0 is refused too.
CLI::Validator RunLength(bool zeroAllowed) {
    return CLI::Validator(
        [zeroAllowed](std::string& text) {
            double seconds = 0;
            auto [end, ec] = Engine::FloatFromChars(text.data(), text.data() + text.size(), seconds);
            bool number = ec == std::errc() && end == text.data() + text.size() && std::isfinite(seconds);
            if (number && (zeroAllowed ? seconds >= 0 : seconds > 0) && seconds <= kLongestRunSeconds)
                return std::string();
            return std::string(zeroAllowed ? "expected seconds from 0" : "expected seconds above 0") +
                   ", at most 86400 (a day)";
        },
        "SECONDS");
}

// Only judges the text: the parsed numbers are dropped here, and main runs ParseSize again on the
// accepted string.
CLI::Validator SizeValidator() {
    return CLI::Validator(
        [](std::string& text) {
            int w = 0, h = 0;
            return ParseSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT in pixels, e.g. 540x960";
        },
        "WxH");
}

// The options keep references to play and size and write to them during the parse, so both must
// outlive it. This is the set that makes sense for any window; the dresser takes it without the
// options for a played run.
void AddPlayOptions(CLI::App& app, PlayOptions& play, std::string& size) {
    app.add_option("--data-dir", play.dataDir, "folder of prefs.db and analytics.db")->option_text("DIR");
    app.add_option("--size", size, "window size in pixels (default 540x960)")
        ->check(SizeValidator())
        ->option_text("WxH");
    app.add_flag("--fullscreen", play.fullscreen, "fill the screen");
    app.add_option("--seed", play.seed, "seed of the random generator (default 1)")->option_text("S");
    app.add_option("--trace", play.trace, "write the run's trace, one JSON object a line")
        ->option_text("FILE");
}

// What a played run shares with sim, and the window's own measuring options.
void AddPlayRunOptions(CLI::App& app, PlayOptions& play) {
    app.add_option("--level", play.level, "open this build index instead of booting from the loading scene")
        ->check(CLI::NonNegativeNumber)
        ->option_text("N");
    app.add_flag("--bot", play.bot, "let the bot play");
    // Unlike sim's, this length has no upper limit, since a played run may go on without an end.
    app.add_option("--seconds", play.seconds, "end after this many unscaled seconds (default: no end)")
        ->check(CLI::PositiveNumber)
        ->option_text("T");
    app.add_option("--levels", play.levels, "end after K level ends")
        ->check(CLI::PositiveNumber)
        ->option_text("K");
    app.add_flag("--uncapped", play.uncapped, "no frame-rate hold and no vertical sync");
    app.add_flag("--stats", play.stats,
                 "print sim's figures, frames per second, frame times and memory at the end");
}

} // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The start-up's larger blocks (a level's form among them) come from the heap rather than
    // mappings of their own, each faulted in anew and unmapped at its free; the heap grows 2 MB
    // a step instead of a system call per 132 KB.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Up to 8 MB of free memory at the heap's top stays with the process, so blocks freed during
    // start-up do not shrink the heap just before it has to grow again.
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    mallopt(M_TOP_PAD, 2 << 20);
#endif
    Engine::PrintableErrors printable;
    CLI::App app("Rimeway, a one-finger ice-road racing game.\n"
                 "Without a subcommand it plays, as 'rimeway play' does.",
                 "rimeway");
    app.set_version_flag("--version", "rimeway " RIMEWAY_VERSION);
    // No subcommand is allowed, which means play; two at once are refused, so the order of the
    // tests after the parse does not matter.
    app.require_subcommand(0, 1);

    // One struct and one size string serve the bare call, play and dresser. An option therefore
    // lands in the same place whether it stands before the subcommand's name or after it.
    PlayOptions play;
    std::string playSize;
    AddPlayOptions(app, play, playSize);
    AddPlayRunOptions(app, play);
    CLI::App* playCommand =
        app.add_subcommand("play", "open the window and play: the loading scene, then the "
                                   "stored level");
    AddPlayOptions(*playCommand, play, playSize);
    AddPlayRunOptions(*playCommand, play);

    SessionOptions sim;
    // The default run length is set here and repeated in the help text of --seconds; change both
    // together.
    sim.seconds = 30;
    bool simStats = false;
    CLI::App* simCommand =
        app.add_subcommand("sim", "run headless (no window, no sound device), frame time fixed at 1/60 s");
    simCommand
        ->add_option("--level", sim.level, "open this build index instead of booting from the loading scene")
        ->check(CLI::NonNegativeNumber)
        ->option_text("N");
    simCommand->add_option("--seed", sim.seed, "seed of the random generator (default 1)")->option_text("S");
    CLI::Option* simInput =
        simCommand
            ->add_option("--input", sim.inputFile,
                         "an input script: time down|move|up x y, or time focus-lost, a line")
            ->option_text("FILE");
    // Taps come either from a script or from the bot: giving both --input and --bot fails the
    // parse. The input option is kept in a variable for this rule alone.
    simCommand->add_flag("--bot", sim.bot, "let the bot play: it steers, taps through tips and end screens")
        ->excludes(simInput);
    simCommand->add_flag("--solo", sim.solo,
                         "the player's racer touches nothing: the run ends when the opponent wins or falls");
    simCommand->add_option("--seconds", sim.seconds, "unscaled seconds to run (default 30, at most a day)")
        ->check(RunLength(false))
        ->option_text("T");
    simCommand
        ->add_option("--until", sim.untilEvent,
                     "stop at the end of the frame that first raises this bus event")
        ->option_text("EVENT");
    simCommand
        ->add_option("--levels", sim.levels,
                     "stop after K level ends (with --bot, the bot presses on to the next level)")
        ->check(CLI::PositiveNumber)
        ->option_text("K");
    simCommand->add_option("--trace", sim.tracePath, "write the run's trace, one JSON object a line")
        ->option_text("FILE");
    simCommand->add_option("--data-dir", sim.dataDir, "folder of prefs.db and analytics.db")
        ->option_text("DIR");
    simCommand->add_option("--audio-out", sim.audioOut, "render the run's mixed sound into this WAV file")
        ->option_text("FILE.wav");
    simCommand->add_flag("--stats", simStats, "print frame, time, cost and allocation figures at the end");

    ScreenshotOptions shot;
    // Left empty when --size is not given, which later keeps the struct's own width and height.
    std::string shotSize;
    CLI::App* shotCommand = app.add_subcommand("screenshot", "run headless and write one frame as a PNG");
    // A name without dashes makes this a positional argument, and the parse fails without it.
    shotCommand->add_option("OUT", shot.out, "the PNG to write")->required();
    shotCommand->add_option("--level", shot.level, "build index to open")->check(CLI::NonNegativeNumber);
    // Zero is a valid moment for a picture, though not a valid length for a sim run.
    shotCommand->add_option("--at", shot.at, "unscaled seconds into the run (default 3, at most a day)")
        ->check(RunLength(true));
    CLI::Option* shotInput =
        shotCommand->add_option("--input", shot.input, "an input script")->option_text("FILE");
    shotCommand->add_flag("--bot", shot.bot, "let the bot play")->excludes(shotInput);
    shotCommand->add_option("--size", shotSize, "image size in pixels (default 540x960)")
        ->check(SizeValidator());
    shotCommand->add_option("--data-dir", shot.dataDir, "folder of prefs.db and analytics.db")
        ->option_text("DIR");
    shotCommand->add_option("--seed", shot.seed, "seed of the random generator (default 1)")
        ->option_text("S");
    shotCommand->add_option("--scene", shot.scene, "a content scene to open alone, e.g. scenes/dresser.json")
        ->option_text("FILE");

    CLI::App* dresserCommand = app.add_subcommand("dresser", "open the character dresser scene");
    AddPlayOptions(*dresserCommand, play, playSize);

    // The action and its operands arrive as one list: "prefs set KEY VALUE" gives three strings
    // and a bare "prefs" gives none. The parser does not check the words or their number; the list
    // goes to RunPrefsCommand as it is.
    std::vector<std::string> prefsArgs;
    std::string prefsDataDir;
    CLI::App* prefsCommand = app.add_subcommand(
        "prefs",
        "read or change the stored preferences: list | get KEY | set KEY VALUE | delete KEY | reset");
    prefsCommand->add_option("ACTION", prefsArgs, "list, get KEY, set KEY VALUE, delete KEY or reset");
    prefsCommand->add_option("--data-dir", prefsDataDir, "folder of prefs.db")->option_text("DIR");

    CLI::App* analyticsCommand = app.add_subcommand("analytics", "inspect the analytics queue");
    // Since analytics cannot be parsed without its subcommand, the dispatch below needs to ask for
    // the report alone.
    analyticsCommand->require_subcommand(1);
    std::string analyticsDataDir;
    CLI::App* reportCommand = analyticsCommand->add_subcommand("report", "summarise the queued events");
    reportCommand->add_option("--data-dir", analyticsDataDir, "folder of analytics.db")->option_text("DIR");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The library reports --help and --version by throwing as well, with the success code;
        // exit then prints their text and returns 0. Real mistakes become one line on stderr and
        // status 2, in place of the library's own codes.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        std::cerr << "rimeway: " << e.what() << " (see rimeway --help)\n";
        return 2;
    }

    if (simCommand->parsed()) return RunSim(sim, simStats);
    if (shotCommand->parsed()) {
        // The result can be ignored because the validator has already accepted the same text;
        // "540x960" sets width 540 and height 960.
        if (!shotSize.empty()) ParseSize(shotSize, shot.width, shot.height);
        return RunScreenshot(shot);
    }
    if (prefsCommand->parsed()) return RunPrefsCommand(prefsDataDir, prefsArgs, std::cout, std::cerr);
    if (reportCommand->parsed()) return RunAnalyticsReport(analyticsDataDir, std::cout, std::cerr);
    // The dresser is a played run with its scene fixed, so it falls through to RunPlay instead of
    // returning here.
    if (dresserCommand->parsed()) play.scene = "scenes/dresser.json";
    if (!playSize.empty()) ParseSize(playSize, play.width, play.height);
    return RunPlay(play);
}
