#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

ProgramResult RunGame(const TempDir& dir, const std::vector<std::string>& args) {
    return RunProgram(dir, RIMEWAY_BINARY, args, {{"RIMEWAY_DATA_DIR", dir / "data"}});
}

long CountLines(const std::string& trace, const std::string& needle) {
    auto lines = Lines(trace);
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

std::string StoredValue(const TempDir& dir, const std::string& key) {
    ProgramResult sql = RunProgram(
        dir, "sqlite3", {dir / "data/prefs.db", "select value from prefs where key='" + key + "'"});
    EXPECT_EQ(sql.exitCode, 0) << sql.err;
    return sql.out;
}

// On the start screen of a 540 x 960 run: the gear opens the settings, the music slider is
// dragged to its left end, vibration is switched off and DONE closes the panel; none of it
// starts the level. The next launch keeps them: a tap on pause gives no haptic pop.
TEST(SettingsAcceptance, ChoicesAreStoredApplyOnTheNextLaunchAndNeverStartTheLevel) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 client";
    TempDir dir;
    std::ofstream(dir / "settings.input") << "0.50 down 49 49\n0.55 up 49 49\n"
                                             "0.80 down 100 519\n0.85 move 60 519\n0.90 up 60 519\n"
                                             "1.10 down 420 377\n1.15 up 420 377\n"
                                             "1.40 down 270 287\n1.45 up 270 287\n";
    ProgramResult first = RunGame(dir, {"sim", "--level", "1", "--seconds", "2", "--input",
                                        dir / "settings.input", "--trace", dir / "first.jsonl"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string trace = ReadFile(dir / "first.jsonl");
    EXPECT_EQ(CountLines(trace, R"("name":"ONLevelStart")"), 0);
    EXPECT_EQ(StoredValue(dir, "SettingsMusicVolume"), "0\n");
    EXPECT_EQ(StoredValue(dir, "SettingsVibration"), "0\n");
    EXPECT_EQ(StoredValue(dir, "SettingsEffectsVolume"), "100\n");
    EXPECT_EQ(StoredValue(dir, "SettingsDragSensitivity"), "100\n");

    // Pause, then a tap on the play area starts the level as ever.
    std::ofstream(dir / "pause.input") << "0.50 down 419 911\n0.55 up 419 911\n"
                                          "0.80 down 419 911\n0.85 up 419 911\n"
                                          "1.20 down 270 480\n1.25 up 270 480\n";
    ProgramResult second = RunGame(dir, {"sim", "--level", "1", "--seconds", "2", "--input",
                                         dir / "pause.input", "--trace", dir / "second.jsonl"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    trace = ReadFile(dir / "second.jsonl");
    EXPECT_EQ(CountLines(trace, R"("k":"haptic","call":"Pop")"), 0);
    EXPECT_EQ(CountLines(trace, R"("name":"ONLevelStart")"), 1);

    ASSERT_EQ(RunGame(dir, {"prefs", "set", "SettingsVibration", "1"}).exitCode, 0);
    ProgramResult third = RunGame(dir, {"sim", "--level", "1", "--seconds", "2", "--input",
                                        dir / "pause.input", "--trace", dir / "third.jsonl"});
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(CountLines(ReadFile(dir / "third.jsonl"), R"("k":"haptic","call":"Pop")"), 2);
}

// DRESS UP on the start screen opens the dresser; its PLAY button brings the player back to the
// level, which starts on its own tap as ever.
TEST(SettingsAcceptance, TheStartScreenLeadsToTheDresserAndBack) {
    TempDir dir;
    std::ofstream(dir / "dress.input") << "0.50 down 270 76\n0.55 up 270 76\n"
                                          "1.50 down 80 442\n1.55 up 80 442\n"
                                          "2.50 down 270 480\n2.55 up 270 480\n";
    ProgramResult run = RunGame(dir, {"sim", "--level", "1", "--seconds", "3", "--input", dir / "dress.input",
                                      "--trace", dir / "trace.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> scenes;
    for (const std::string& line : Lines(ReadFile(dir / "trace.jsonl")))
        if (line.find(R"("k":"scene")") != std::string::npos)
            scenes.push_back(line.substr(line.find("\"name\"")));
    EXPECT_EQ(scenes, (std::vector<std::string>{R"("name":"level01"})", R"("name":"dresser"})",
                                                R"("name":"level01"})"}));
    EXPECT_EQ(CountLines(ReadFile(dir / "trace.jsonl"), R"("name":"ONLevelStart")"), 1);
}

} // namespace
