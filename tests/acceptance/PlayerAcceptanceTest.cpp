// The game's own first level, driven by the bot: the skater's announcements, the racing view and
// the stride sound in the trace of `rimeway sim --bot`, the road shaped by the bot's finger, and
// the picture of `rimeway screenshot --bot`.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

ProgramResult RunGame(const TempDir& dir, const std::vector<std::string>& args,
                      const std::string& data = "data") {
    return RunProgram(dir, RIMEWAY_BINARY, args, {{"RIMEWAY_DATA_DIR", dir / data}});
}

std::vector<nlohmann::json> BotRace(const TempDir& dir, const std::string& name) {
    // A player who has finished the tutorial: no tip freezes the race being watched.
    EXPECT_EQ(RunGame(dir, {"prefs", "set", "Tutorial", "1"}).exitCode, 0);
    ProgramResult run =
        RunGame(dir, {"sim", "--level", "1", "--bot", "--seconds", "10", "--trace", dir / name});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<nlohmann::json> lines;
    for (const std::string& line : Lines(ReadFile(dir / name)))
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The lines of one kind, and with `key` equal to `value` when a key is given.
std::vector<const nlohmann::json*> Where(const std::vector<nlohmann::json>& lines, const std::string& kind,
                                         const std::string& key = {}, const std::string& value = {}) {
    std::vector<const nlohmann::json*> found;
    for (const nlohmann::json& j : lines)
        if (j["k"] == kind && (key.empty() || (j.contains(key) && j[key] == value))) found.push_back(&j);
    return found;
}

TEST(BotRace, TheBotStartsTheLevelAndShapesTheRoadThroughClimbsAndDives) {
    TempDir dir;
    std::vector<nlohmann::json> trace = BotRace(dir, "trace.jsonl");

    auto starts = Where(trace, "event", "name", "ONLevelStart");
    ASSERT_EQ(starts.size(), 1u);
    double start = (*starts[0])["t"].get<double>();
    EXPECT_GT(start, 0.4); // a moment after the prompt shows
    EXPECT_LT(start, 1.0);

    auto players = Where(trace, "event", "name", "OnSetPlayerTransform");
    auto cameras = Where(trace, "event", "name", "OnSetPlayerCamera");
    ASSERT_EQ(players.size(), 1u);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ((*players[0])["args"][0], "Player");
    EXPECT_EQ((*cameras[0])["args"][0], "EndingCam");
    EXPECT_NEAR((*players[0])["t"].get<double>(), 0.1, 0.02);

    // The view: the intro until the start, then the racing camera from the start's frame on.
    auto views = Where(trace, "camera");
    ASSERT_GE(views.size(), 2u);
    EXPECT_EQ((*views[0])["name"], "IntroCam");
    EXPECT_EQ((*views[1])["name"], "PlayingCam");
    EXPECT_EQ((*views[1])["f"], (*starts[0])["f"]);

    std::vector<float> spacings;
    for (const nlohmann::json* j : Where(trace, "event", "name", "OnSpeedChange"))
        spacings.push_back((*j)["args"][0].get<float>());
    ASSERT_GT(spacings.size(), 400u);
    // Upward drags shorten the spacing, downward ones lengthen it: the bot climbed and dived.
    EXPECT_LT(*std::min_element(spacings.begin(), spacings.end()), 0.235f);
    EXPECT_GT(*std::max_element(spacings.begin(), spacings.end()), 0.26f);

    // Two strides a second at the rest pace, each with its sound.
    auto strides = Where(trace, "audio", "call", "PlayIceSkateSfx");
    EXPECT_GT(strides.size(), 12u);
    EXPECT_GT((*strides[0])["t"].get<double>(), start);
}

TEST(BotRace, TheSameRunTwiceGivesTheSameTrace) {
    TempDir dir;
    for (const char* run : {"a", "b"}) {
        ProgramResult result = RunGame(dir,
                                       {"sim", "--level", "1", "--bot", "--seconds", "4", "--trace",
                                        dir / (std::string(run) + ".jsonl")},
                                       std::string("data-") + run);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    std::string a = ReadFile(dir / "a.jsonl");
    EXPECT_GT(Lines(a).size(), 150u); // a speed signal every physics step, and more
    EXPECT_EQ(a, ReadFile(dir / "b.jsonl"));
}

TEST(BotScreenshot, AtFiveSecondsTheRacingCameraShowsTheSkaterOnTheIceRoad) {
    TempDir dir;
    ProgramResult run = RunGame(dir, {"screenshot", dir / "shot.png", "--bot", "--level", "1", "--at", "5"});
    if (run.exitCode == 1 && run.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(0);
    unsigned char* png = stbi_load((dir / "shot.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    int suit = 0, ice = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = png + (static_cast<size_t>(y) * w + x) * 3;
            bool red = p[0] > 140 && p[1] < 90 && p[2] < 90;
            bool icy = p[2] > 200 && p[2] > p[0] + 25;
            // The skater races in the middle of the picture, the road fills the bottom.
            if (red && x > w / 4 && x < 3 * w / 4 && y > h / 5 && y < 4 * h / 5) ++suit;
            if (icy && y > 3 * h / 4) ++ice;
        }
    stbi_image_free(png);
    EXPECT_GT(suit, 1500) << "the skater's suit";
    EXPECT_GT(ice, w * (h / 4) / 2) << "the ice road under the camera";
}

} // namespace
