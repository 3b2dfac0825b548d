/*
 * Runs the built game and the rimeway-edit program beside it as child processes, and judges them
 * from outside by exit code, standard error and the files they leave. The parameterised groups
 * each pair a struct of case data with a test body and a table of cases, and the case name becomes
 * the test name. The tests expect exit code 2 for input that is refused, 1 for a run that cannot
 * write or is stopped, and 0 for one that finishes. Each test works in its own TempDir, so cases
 * share no files. Inputs are written before the program starts, and contents are checked only once
 * it has ended.
 */
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// An output stream does not create missing folders, so the parents come first. Binary mode keeps
// the bytes as given.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Swaps the file name at the end of RIMEWAY_BINARY, so both programs must sit in one folder:
// /b/rimeway gives /b/rimeway-edit.
std::string EditBinary() {
    return (std::filesystem::path(RIMEWAY_BINARY).parent_path() / "rimeway-edit").string();
}

// Every line of a trace is a whole JSON object; returns how many there are.
size_t ExpectWholeJsonLines(const std::string& text) {
    // The empty check comes first because back() on an empty string is undefined. Empty text
    // passes with a count of 0, so a caller that needs lines must check the count.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "torn last line";
    size_t count = 0;
    for (const std::string& line : Lines(text)) {
        // accept returns false where parse would throw, so a bad line is reported with its text
        // and the remaining lines are still checked.
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        ++count;
    }
    return count;
}

// ---- damaged and hostile content: the game and the validator give the same one line ----

struct ContentCase {
    // Becomes part of the test name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    // Needs an entry for kScene, because the test itself writes only the build.json that names it.
    std::map<std::string, std::string> files; // content-relative path -> text; "->" links
    const char* error;
    const char* neverEchoed; // a piece of a file outside the content that must not be shown
};

// googletest finds this through the argument's namespace, so it must stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.name;
}

const char* kScene = "scenes/level.json";

// The object is pasted in as text, not built through the JSON library, so a case can hold a number
// such as 1e400 that no double can carry.
std::string SceneWith(const std::string& object) {
    return R"({"name": "level", "objects": [{"name": "EventManager", "components": [{"type": "EventManager"}]}, )" +
           object + "]}";
}

class ContentFault : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentFault, GameAndValidatorExitTwoWithOneLine) {
    TempDir dir;
    std::string content = dir / "content";
    WriteFile(content + "/build.json", std::string(R"({"scenes": [")") + kScene + "\"]}");
    for (const auto& [path, text] : GetParam().files) {
        std::string full = content + "/" + path;
        // rfind with position 0 matches only at the start, so this is a prefix test. "->/dev/zero"
        // becomes a link to /dev/zero, while JSON text, which starts with a brace, is written as a
        // file.
        if (text.rfind("->", 0) == 0) {
            std::filesystem::create_directories(std::filesystem::path(full).parent_path());
            std::filesystem::create_symlink(text.substr(2), full);
        } else {
            WriteFile(full, text);
        }
    }
    std::vector<std::pair<std::string, std::string>> env = {{"RIMEWAY_CONTENT_DIR", content},
                                                            {"RIMEWAY_DATA_DIR", dir / "data"}};
    ProgramResult game = RunProgram(dir, RIMEWAY_BINARY, {"sim", "--level", "0", "--seconds", "1"}, env);
    ProgramResult check = RunProgram(dir, EditBinary(), {"validate", content + "/" + kScene}, env);
    // Both results go through the same checks, so the two programs cannot drift apart in exit code
    // or message.
    for (const ProgramResult* run : {&game, &check}) {
        EXPECT_EQ(run->exitCode, 2) << run->err;
        EXPECT_EQ(Lines(run->err).size(), 1u) << run->err;
        EXPECT_THAT(run->err, HasSubstr(GetParam().error));
        // Null means the case has nothing to hide; it must be skipped because a string cannot be
        // built from a null pointer.
        if (GetParam().neverEchoed) {
            EXPECT_THAT(run->err, Not(HasSubstr(GetParam().neverEchoed)));
        }
    }
}

// The number cases fail at different depths. 1e400 exceeds a double (about 1.8e308), so the parser
// rejects it by line and column. 1e300 parses but exceeds a float (about 3.4e38), so the error
// names the object and field instead. In the path cases the message may quote the path asked for,
// but not text from the file behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentFault,
    ::testing::Values(
        ContentCase{"TemplatesNamingEachOther",
                    {{kScene, SceneWith(R"({"prefab": "prefabs/a.json"})")},
                     {"prefabs/a.json", R"({"name": "A", "children": [{"prefab": "prefabs/b.json"}]})"},
                     {"prefabs/b.json", R"({"name": "B", "children": [{"prefab": "prefabs/a.json"}]})"}},
                    "template cycle: prefabs/a.json -> prefabs/b.json -> prefabs/a.json",
                    nullptr},
        ContentCase{"TemplateNamingItself",
                    {{kScene, SceneWith(R"({"prefab": "prefabs/self.json"})")},
                     {"prefabs/self.json", R"({"prefab": "prefabs/self.json"})"}},
                    "template cycle: prefabs/self.json -> prefabs/self.json",
                    nullptr},
        ContentCase{"NumberBeyondADouble",
                    {{kScene, SceneWith(R"({"name": "Far", "position": [0, 1e400, 0]})")}},
                    "line 1, column ",
                    nullptr},
        ContentCase{"FloatBeyondAFloat",
                    {{kScene, SceneWith(R"({"name": "Far", "position": [0, 1e300, 0]})")}},
                    "object 'Far': field 'position': expected an array of 3 numbers",
                    nullptr},
        ContentCase{"IntegerBeyondItsType",
                    {{kScene, SceneWith(R"({"name": "Deep", "layer": 1e300})")}},
                    "field 'layer': expected an integer from -2147483648 to 2147483647",
                    nullptr},
        ContentCase{"ParticlePoolPastItsRange",
                    {{kScene, SceneWith(R"({"name": "Snow", "components": [{"type": "ParticleSystem",
                                            "maxParticles": 1000000000}]})")}},
                    "component 'ParticleSystem': field 'maxParticles': expected an integer from 0 to 10000",
                    nullptr},
        ContentCase{"TrailRingPastItsRange",
                    {{kScene, SceneWith(R"({"name": "Trail", "components": [{"type": "TrailRenderer",
                                            "maxPoints": 100000000}]})")}},
                    "field 'maxPoints': expected an integer from 2 to 4096",
                    nullptr},
        ContentCase{"TemplateClimbingOutOfTheContent",
                    {{kScene, SceneWith(R"({"prefab": "../../../../../../../../etc/passwd"})")}},
                    "'../../../../../../../../etc/passwd' is not a path inside the content folder",
                    "root:"},
        ContentCase{"TemplateAtAnAbsolutePath",
                    {{kScene, SceneWith(R"({"prefab": "/proc/self/environ"})")}},
                    "'/proc/self/environ' is not a path inside the content folder",
                    "PATH="},
        ContentCase{
            "TemplateLinkedToADevice",
            {{kScene, SceneWith(R"({"prefab": "prefabs/zero.json"})")}, {"prefabs/zero.json", "->/dev/zero"}},
            "prefabs/zero.json: not a regular file",
            nullptr},
        ContentCase{"MalformedTextIsNotQuoted",
                    {{kScene, "{\"objects\": [root:x:0:0:secret]}"}},
                    "malformed JSON: syntax error while parsing value",
                    "root:x"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- writes that fail are failures ----

struct WriteCase {
    const char* name;
    // The subcommand must come first, since RunGame inserts the level right after it.
    std::vector<std::string> args;
    const char* error;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteFailure : public ::testing::TestWithParam<WriteCase> {};

// The game's own content, whose levels write nothing on standard error.
ProgramResult RunGame(const TempDir& dir, std::vector<std::string> args) {
    // Turns {"sim", "--seconds", "1"} into {"sim", "--level", "1", "--seconds", "1"}. The list is
    // taken by value, so the case table stays unchanged, and it must not be empty.
    args.insert(args.begin() + 1, {"--level", "1"});
    return RunProgram(dir, RIMEWAY_BINARY, args, {{"RIMEWAY_DATA_DIR", dir / "data"}});
}

TEST_P(WriteFailure, ExitsOneWithOneLine) {
    TempDir dir;
    ProgramResult run = RunGame(dir, GetParam().args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr(GetParam().error));
}

// /dev/full opens normally and fails each write with "No space left on device", so these cases
// reach errors that checking the open alone would miss. The missing folder covers the failing
// open.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(WriteCase{"TraceOnAFullDisk",
                                {"sim", "--seconds", "1", "--trace", "/dev/full"},
                                "cannot write trace file /dev/full (No space left on device)"},
                      WriteCase{"SoundIntoAMissingFolder",
                                {"sim", "--seconds", "1", "--audio-out", "/no-such-folder/run.wav"},
                                "--audio-out /no-such-folder/run.wav: cannot write"},
                      WriteCase{"SoundOnAFullDisk",
                                {"sim", "--seconds", "1", "--audio-out", "/dev/full"},
                                "/dev/full: cannot write (No space left on device)"},
                      WriteCase{"ScreenshotOnAFullDisk",
                                {"screenshot", "/dev/full", "--at", "0.5"},
                                "/dev/full: cannot write the PNG file"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- SIGTERM and SIGINT end a headless run the way a finished one ends ----

struct StopCase {
    const char* name;
    int signal;
    // Picks the command, how long the test waits before signalling, and which output is checked.
    bool screenshot;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsWithWholeLinesAndOneLineSayingWhy) {
    const StopCase& c = GetParam();
    TempDir dir;
    std::string trace = dir / "trace.jsonl";
    std::string picture = dir / "shot.png";
    // 86400 simulated seconds is a whole day, so that the run is still going when the signal
    // arrives.
    std::vector<std::string> args =
        c.screenshot ? std::vector<std::string>{"screenshot", picture, "--level", "1", "--at", "86400"}
                     : std::vector<std::string>{"sim",       "--level", "1",       "--bot",
                                                "--seconds", "86400",   "--trace", trace};
    // StartProgram returns while the program runs, which leaves room to signal it. A screenshot
    // run has no trace to watch, so it waits 20 × 50 ms, or one second. A sim run is signalled
    // once its trace reaches 4096 bytes, or after 200 × 50 ms, ten seconds, at the latest.
    pid_t pid = StartProgram(dir, RIMEWAY_BINARY, args, {{"RIMEWAY_DATA_DIR", dir / "data"}});
    // Signalled once the run is well under way: its trace has lines, or a second has passed.
    for (int i = 0; i < 200 && (c.screenshot ? i < 20 : ReadFile(trace).size() < 4096); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, c.signal);
    // Collects the process before its files are judged; until then the last trace line may still
    // be half written.
    ProgramResult run = WaitProgram(dir, pid);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err,
                HasSubstr(std::string("stopped by ") + (c.signal == SIGTERM ? "SIGTERM" : "SIGINT")));
    // A stopped screenshot must leave no picture at all, whereas a stopped sim keeps its trace,
    // ending on a whole line.
    if (c.screenshot) {
        EXPECT_FALSE(std::filesystem::exists(picture));
    } else {
        EXPECT_GT(ExpectWholeJsonLines(ReadFile(trace)), 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopSignal,
                         ::testing::Values(StopCase{"SimOnSigterm", SIGTERM, false},
                                           StopCase{"SimOnSigint", SIGINT, false},
                                           StopCase{"ScreenshotOnSigterm", SIGTERM, true},
                                           StopCase{"ScreenshotOnSigint", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a press the scene is not ready for ----

struct PressCase {
    const char* name;
    const char* script;
    // An empty list means that no level start may appear in the trace.
    std::vector<double> starts; // the level starts expected, each at or after this unscaled time
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.name;
}

class EarlyPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(EarlyPress, IsIgnoredAndALaterPressStartsTheLevel) {
    TempDir dir;
    std::string script = dir / "press.input";
    WriteFile(script, GetParam().script);
    std::string trace = dir / "trace.jsonl";
    ProgramResult run = RunProgram(
        dir, RIMEWAY_BINARY, {"sim", "--level", "1", "--seconds", "2", "--input", script, "--trace", trace},
        {{"RIMEWAY_DATA_DIR", dir / "data"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<double> starts;
    for (const std::string& line : Lines(ReadFile(trace))) {
        auto j = nlohmann::json::parse(line);
        // Indexing a missing key yields null, which equals neither string, so other kinds of trace
        // line are passed over without an error.
        if (j["k"] == "event" && j["name"] == "ONLevelStart") starts.push_back(j["u"].get<double>());
    }
    // Must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(starts.size(), GetParam().starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_GE(starts[i], GetParam().starts[i]);
}

// In the last case the tap at 0 must not count and the one at 1 must. If the first also counted
// there would be two starts, and if it alone counted the start would come before 1.0; either
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyPress,
    ::testing::Values(PressCase{"HeldFromTheFirstFrame", "0 down 270 480\n", {}},
                      PressCase{"TapInTheFirstFrame", "0 down 270 480\n0 up 270 480\n", {}},
                      PressCase{"TapInTheFirstFrameThenAnother",
                                "0 down 270 480\n0.05 up 270 480\n1 down 270 480\n1.05 up 270 480\n",
                                {1.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what reaches the terminal and the trace ----

TEST(HostileInput, StandardErrorShowsControlAndBrokenBytesEscaped) {
    TempDir dir;
    // The name holds an escape sequence that clears a terminal and the byte 0xff, which is never
    // valid in UTF-8. The file is not created, so the program has to name it in an error.
    std::string script = dir / "\x1b[2J\xff.input";
    ProgramResult run = RunRimeway(dir, {"sim", "--input", script});
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    // The doubled backslashes stand for single ones: the output must spell out \x1b as four plain
    // characters.
    EXPECT_THAT(run.err, HasSubstr("\\x1b[2J\\xff.input: cannot read the input script"));
    // Stops before the last byte, the newline that ends the line. The cast matters where char is
    // signed: 0xff would otherwise compare as -1 rather than 255.
    for (size_t i = 0; i + 1 < run.err.size(); ++i)
        EXPECT_TRUE(static_cast<unsigned char>(run.err[i]) >= 0x20 &&
                    static_cast<unsigned char>(run.err[i]) < 0x7f)
            << "byte " << i;
}

} // namespace
