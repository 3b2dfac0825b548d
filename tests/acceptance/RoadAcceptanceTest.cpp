#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A level of its own: the tap-to-start play area, the icicle pool and the game's player road
// rig, read from the game's templates.
const char* kScene = R"({"name": "road", "objects": [
  {"name": "EventManager", "components": [{"type": "EventManager"}]},
  {"name": "GameManager", "components": [{"type": "GameManager"}]},
  {"prefab": "prefabs/AudioManager.json"},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "GraphicRaycaster"}],
   "children": [{"name": "PlayArea",
                 "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "InputHandler"}],
                 "children": [{"name": "TapToStart", "components": [{"type": "RectTransform"}]}]}]},
  {"prefab": "prefabs/road/IcicleHandler.json"},
  {"prefab": "prefabs/road/PlayerRoad.json"}]})";

// The tap that starts the level, then a drag up (a climb) and, once the road has settled, a drag
// down (a dive).
const char* kInput = R"(0.50 down 270 480
0.55 up   270 480
1.00 down 270 300
1.05 move 270 340
1.10 move 270 380
1.15 move 270 420
1.20 move 270 460
1.40 up   270 460
3.00 down 270 600
3.05 move 270 560
3.10 move 270 520
3.15 move 270 480
3.20 move 270 440
3.40 up   270 440
)";

struct SpeedChange {
    double time;
    float spacing;
};

// The tap that starts the level, then a flick down whose last move comes in the frame before the
// lift; nothing touches the screen after it.
const char* kFlick = R"(0.50 down 270 480
0.55 up   270 480
1.00 down 270 700
1.02 move 270 300
1.04 up   270 300
)";

class RoadRun : public ::testing::Test {
protected:
    // Runs the level for 5 s under the input script `input` and gathers its speed signal.
    void Run(const char* input) {
        std::filesystem::path content = dir.path() / "content";
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directory_symlink(std::filesystem::path(RIMEWAY_CONTENT_DIR) / "prefabs",
                                                  content / "prefabs");
        std::ofstream(content / "build.json") << R"({"scenes": ["scenes/empty.json", "scenes/road.json"]})";
        std::ofstream(content / "scenes" / "empty.json") << R"({"name": "empty", "objects": []})";
        std::ofstream(content / "scenes" / "road.json") << kScene;
        std::ofstream(dir / "drag.input") << input;

        ProgramResult run =
            RunProgram(dir, RIMEWAY_BINARY,
                       {"sim", "--level", "1", "--input", dir / "drag.input", "--trace", dir / "trace.jsonl",
                        "--seconds", "5"},
                       {{"RIMEWAY_CONTENT_DIR", content.string()}, {"RIMEWAY_DATA_DIR", dir / "data"}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const std::string& line : Lines(ReadFile(dir / "trace.jsonl"))) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["k"] != "event") continue;
            if (j["name"] == "ONLevelStart") levelStart = j["t"].get<double>();
            if (j["name"] == "OnSpeedChange")
                changes.push_back({j["t"].get<double>(), j["args"][0].get<float>()});
        }
    }

    [[nodiscard]] std::vector<float> Between(double from, double to) const {
        std::vector<float> spacings;
        for (const SpeedChange& c : changes)
            if (c.time >= from && c.time < to) spacings.push_back(c.spacing);
        return spacings;
    }

    TempDir dir;
    double levelStart = -1;
    std::vector<SpeedChange> changes;
};

TEST_F(RoadRun, ARaceSignalsTheSpacingEveryStepFromTheLevelStart) {
    ASSERT_NO_FATAL_FAILURE(Run(kInput));
    ASSERT_FALSE(changes.empty());
    EXPECT_DOUBLE_EQ(levelStart, 0.5);
    EXPECT_GE(changes.front().time, levelStart);
    EXPECT_FLOAT_EQ(changes.front().spacing, 0.25f);
    // 50 steps a second from the start to the end of the run at 5 s
    EXPECT_NEAR(static_cast<double>(changes.size()), 4.5 * 50, 2);
}

TEST_F(RoadRun, AClimbShortensTheSpacingAndADiveLengthensIt) {
    ASSERT_NO_FATAL_FAILURE(Run(kInput));
    std::vector<float> climb = Between(1.1, 1.6), settled = Between(2.8, 3.0), dive = Between(3.1, 3.6);
    ASSERT_FALSE(climb.empty());
    ASSERT_FALSE(dive.empty());
    for (float s : climb)
        EXPECT_LT(s, 0.25f);
    EXPECT_LT(*std::min_element(climb.begin(), climb.end()), 0.22f);
    for (float s : settled)
        EXPECT_NEAR(s, 0.25f, 0.002f);
    for (float s : dive)
        EXPECT_GT(s, 0.25f);
    EXPECT_GT(*std::max_element(dive.begin(), dive.end()), 0.3f);
    for (float s : Between(0, 5)) {
        EXPECT_GE(s, 0.2f);
        EXPECT_LE(s, 0.6f);
    }
}

TEST_F(RoadRun, AFlickAtTheLiftPushesTheSpacingOnceAndItReturnsToRest) {
    ASSERT_NO_FATAL_FAILURE(Run(kFlick));
    std::vector<float> flick = Between(1.0, 1.5), after = Between(2.5, 5);
    ASSERT_FALSE(flick.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_GT(*std::max_element(flick.begin(), flick.end()), 0.3f); // the flick did reach the road
    for (float s : after)
        EXPECT_NEAR(s, 0.25f, 0.002f);
}

} // namespace
