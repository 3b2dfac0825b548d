#include "ProgramRun.h"
#include "platform/core/Content.h"
#include "platform/core/CookedJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// A race of the game's own content with the forms of `cooked` ("" for none): the trace, and the
// standard error in `err`.
std::string Race(const TempDir& dir, const std::string& cooked, const std::string& name, std::string& err) {
    std::string trace = dir / name;
    ProgramResult run =
        RunProgram(dir, RIMEWAY_BINARY,
                   {"sim", "--bot", "--level", "6", "--seed", "1", "--seconds", "4", "--trace", trace},
                   {{"RIMEWAY_COOKED_DIR", cooked}, {"RIMEWAY_DATA_DIR", dir / ("data-" + name)}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    err = run.err;
    return ReadFile(trace);
}

TEST(CookedContent, FreshFormsRaceAsTheJsonAndBrokenOnesArePassedOver) {
    TempDir dir;
    std::string err;
    std::string fromJson = Race(dir, "", "json.jsonl", err);
    ASSERT_THAT(fromJson, HasSubstr("\"name\":\"level06\""));

    std::string cooked = dir / "cooked";
    std::string edit = (fs::path(RIMEWAY_BINARY).parent_path() / "rimeway-edit").string();
    ProgramResult cook = RunProgram(dir, edit, {"cook", cooked});
    ASSERT_EQ(cook.exitCode, 0) << cook.err;
    EXPECT_TRUE(Race(dir, cooked, "fresh.jsonl", err) == fromJson);
    EXPECT_EQ(err, "");

    // A fresh form is what the game reads: one of an empty level shows in the race.
    const std::string content = Engine::Content::Directory();
    const std::string scene = content + "/scenes/level06.json";
    const std::string sceneForm = cooked + "/scenes/level06.json.cooked";
    std::string error;
    ASSERT_TRUE(Engine::CookedJson::Write(scene, {{"name", "level06"}, {"objects", Engine::Json::array()}},
                                          sceneForm, error))
        << error;
    EXPECT_TRUE(Race(dir, cooked, "empty.jsonl", err) != fromJson);

    // The scene's form damaged, a template's made from an earlier text: both give way to the JSON.
    fs::resize_file(sceneForm, fs::file_size(sceneForm) / 2);
    std::string copy = dir / "Player.json";
    fs::copy_file(content + "/prefabs/player/Player.json", copy);
    fs::last_write_time(copy, fs::last_write_time(copy) - std::chrono::hours(1));
    ASSERT_TRUE(Engine::CookedJson::Write(copy, Engine::Json::object(),
                                          cooked + "/prefabs/player/Player.json.cooked", error))
        << error;
    EXPECT_TRUE(Race(dir, cooked, "broken.jsonl", err) == fromJson);
    std::vector<std::string> lines = Lines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_THAT(lines[0], HasSubstr("level06.json.cooked: damaged cooked form"));
}

} // namespace
