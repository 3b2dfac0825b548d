/*
 * Runs the rimeway-edit program as a separate process on copies of the dresser's content and
 * checks its exit code, its output and the files it leaves. Each test gets a temporary folder,
 * filled in SetUp, and Edit points the program there through RIMEWAY_CONTENT_DIR. Results are read
 * back from disk, since the test shares no memory with the tool.
 */
#include "../acceptance/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Ordered = nlohmann::ordered_json;

// parent_path on a path that ends in a slash removes only the slash, so RIMEWAY_TEST_DIR has to
// come without one.
const std::filesystem::path kContent = std::filesystem::path(RIMEWAY_TEST_DIR).parent_path() / "content";

std::string EditBinary() {
    return (std::filesystem::path(RIMEWAY_BINARY).parent_path() / "rimeway-edit").string();
}

// The game's dresser scene, copied into a content folder of the test's own with what it names.
class DresserToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(EditBinary())) << "build the rimeway-edit target first";
        for (const char* file :
             {"scenes/dresser.json", "prefabs/customization/CategoryButton.json",
              "prefabs/customization/OptionButton.json", "materials/skies/clear_day.json"}) {
            // copy_file does not create missing folders, so they are made first.
            std::filesystem::create_directories((content / file).parent_path());
            std::filesystem::copy_file(kContent / file, content / file);
        }
        scene = (content / "scenes/dresser.json").string();
    }
    ProgramResult Edit(const std::vector<std::string>& args) {
        return RunProgram(dir, EditBinary(), args, {{"RIMEWAY_CONTENT_DIR", content.string()}});
    }
    // The ordered JSON type keeps keys in file order, so writing the scene back does not sort
    // them.
    Ordered Read() { return Ordered::parse(ReadFile(scene)); }
    // Returns a reference into the document passed in, so changes through it alter that document,
    // which must outlive the reference.
    static Ordered& Dresser(Ordered& scene) {
        for (auto& o : scene["objects"])
            if (o["name"] == "Character")
                for (auto& c : o["components"])
                    if (c["type"] == "CharacterCustomizationManager") return c;
        throw std::runtime_error("no dresser in the scene");
    }

    // Declared before `content`, which is computed from it: members are initialised in declaration
    // order.
    TempDir dir;
    std::filesystem::path content = dir.path() / "content";
    std::string scene;
};

TEST_F(DresserToolsTest, SetNamesAndSetIconsFillTheRecordsAndLeaveTheRestOfTheFile) {
    Ordered before = Read();
    // Blanks the fields first, so the values found later must have been written by the tool.
    for (auto& category : Dresser(before)["categories"])
        for (auto& option : category["options"])
            option["name"] = option["id"] = option["description"] = option["icon"] = "";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(scene) << before.dump(2);

    ProgramResult names = Edit({"set-names", scene});
    ASSERT_EQ(names.exitCode, 0) << names.err;
    EXPECT_NE(names.out.find("named 13 options in 4 categories"), std::string::npos) << names.out;
    ProgramResult icons = Edit({"set-icons", scene});
    ASSERT_EQ(icons.exitCode, 0) << icons.err;
    // SetUp copies no pictures, so the tool reports them as absent, yet it still succeeds and
    // writes the icon path.
    EXPECT_NE(icons.err.find("no picture at Sprites/Top_Hat.png"), std::string::npos) << icons.err;

    Ordered after = Read();
    const Ordered& hats = Dresser(after)["categories"][0];
    EXPECT_EQ(hats["name"], "Hat");
    EXPECT_EQ(hats["options"][1]["name"], "Top Hat");
    EXPECT_EQ(hats["options"][1]["description"], "Top Hat");
    EXPECT_EQ(hats["options"][1]["id"], "Hat_2");
    EXPECT_EQ(hats["options"][1]["icon"], "Sprites/Top_Hat.png");
    EXPECT_EQ(Dresser(after)["categories"][3]["options"][0]["id"], "Eyewear_1");
    EXPECT_EQ(after["objects"][0], before["objects"][0]) << "the camera's entry is left as it was";
}

TEST_F(DresserToolsTest, DrawIconsPaintsAPictureForEveryOption) {
    ProgramResult r = Edit({"draw-icons", scene, "--size", "64"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 13u);
    std::string png = ReadFile(content / "Sprites/Goggles.png");
    // The size fields read below end at byte 23, so this guards the indexing.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Joins four bytes, highest first: 00 00 00 40 gives 64. The casts keep bytes above 127 from
    // turning negative. In a PNG the 8-byte signature and the first chunk's length and type take
    // 16 bytes, so the width is at 16 and the height at 20.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 64);
    EXPECT_EQ(be32(20), 64);
}

TEST_F(DresserToolsTest, ASceneWithoutADresserIsRefused) {
    std::ofstream(dir / "empty.json") << R"({"name": "empty", "objects": []})";
    ProgramResult r = Edit({"set-names", dir / "empty.json"});
    // Pins the exact code, so a crash or another kind of failure does not pass for a refusal.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("no CharacterCustomizationManager"), std::string::npos) << r.err;
}

} // namespace
