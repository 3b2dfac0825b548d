/*
 * Tests the cooked form of JSON files: a second file, written from parsed values, that must read
 * back as the same values. Cook writes a source text, parses it and writes its form; the tests
 * then call Read and check its outcome, which tells a good form from a stale, damaged or missing
 * one. Several tests change the source or the form in between. In those cases the caller's value
 * must be left as it was.
 */
#include "platform/core/CookedJson.h"
#include "platform/core/Content.h"
#include "platform/core/Files.h"
#include "platform/core/SceneLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Engine::CookedJson;
using Engine::Json;

class CookedJsonTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("rimeway-cooked-" + std::to_string(::getpid()));
    std::string source = (dir / "scene.json").string();
    std::string cooked = (dir / "scene.json.cooked").string();

    void SetUp() override {
        // Clears whatever an earlier run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Put(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next step reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Bytes(const std::string& path) {
        std::string text, error;
        EXPECT_TRUE(Engine::ReadWholeFile(path, 64 << 20, text, error)) << error;
        return text;
    }
    // Cooks `text` as the source; returns its values as the text reader gives them.
    Json Cook(const std::string& text) {
        Put(source, text);
        Json value;
        std::string error;
        EXPECT_TRUE(Engine::SceneLoader::ParseJson(text, source, value, error)) << error;
        EXPECT_TRUE(CookedJson::Write(source, value, cooked, error)) << error;
        return value;
    }
};

// The dump shows each number's type (1, 1.0, -1), so equal dumps are equal values of equal types.
TEST_F(CookedJsonTest, EveryContentFileReadsBackAsItsJson) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Engine::Content::Directory())) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        Json expected = Cook(Bytes(entry.path().string()));
        Json read;
        std::string error;
        ASSERT_EQ(CookedJson::Read(source, cooked, read, error), CookedJson::Outcome::Read) << error;
        EXPECT_EQ(read.dump(), expected.dump());
        ++files;
    }
    // Without this, a content folder with no JSON files would pass with nothing compared.
    EXPECT_GT(files, 10);
}

TEST_F(CookedJsonTest, KeepsEveryKindOfValue) {
    // The numbers sit at the edges: the largest unsigned and smallest signed 64-bit integers, the
    // smallest positive double, and a negative zero as both integer and float.
    Json expected = Cook(R"({"u": 18446744073709551615, "i": -9223372036854775808, "zero": -0, "f": -0.0,
        "tiny": 5e-324, "s": "caf\u00e9 \"q\"", "empty": "", "a": [[], {}, null, true, false],
        "z": {"b": 1, "a": 2}})");
    Json read;
    std::string error;
    ASSERT_EQ(CookedJson::Read(source, cooked, read, error), CookedJson::Outcome::Read) << error;
    EXPECT_EQ(read.dump(), expected.dump());
    EXPECT_TRUE(read["u"].is_number_unsigned());
    EXPECT_TRUE(read["zero"].is_number_integer());
    // -0.0 compares equal to 0.0, so the sign bit is asked for directly.
    EXPECT_TRUE(std::signbit(read["f"].get<double>()));
}

TEST_F(CookedJsonTest, AFormOfAnEarlierTextIsStaleAndChangesNothing) {
    Cook(R"({"objects": [1]})");
    // A marker value: finding the 7 still there at the end shows that no failed Read wrote to its
    // output.
    Json read = Json::array({7});
    std::string error;
    // Another text of the same size, written later.
    Put(source, R"({"objects": [2]})");
    // Both texts have the same length and may be written within one tick of the file clock, so the
    // time is moved on by hand to make the change visible.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(2));
    EXPECT_EQ(CookedJson::Read(source, cooked, read, error), CookedJson::Outcome::Stale);
    fs::remove(source);
    // With its source gone a form counts as stale; Missing is the answer only once the form itself
    // is gone.
    EXPECT_EQ(CookedJson::Read(source, cooked, read, error), CookedJson::Outcome::Stale);
    fs::remove(cooked);
    EXPECT_EQ(CookedJson::Read(source, cooked, read, error), CookedJson::Outcome::Missing);
    EXPECT_EQ(read, Json::array({7}));
}

struct Damage {
    const char* name;
    // A plain function pointer, so the lambdas can't capture. The bytes come by value, which
    // leaves the good copy whole for the next case.
    std::string (*apply)(std::string bytes);
};

TEST_F(CookedJsonTest, DamageIsOneLineAndChangesNothing) {
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"not a form", [](std::string b) { return "{\"objects\": []}" + b; }},
        {"header only", [](std::string b) { return b.substr(0, 40); }},
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 5); }},
        {"longer", [](std::string b) { return b + "x"; }},
        {"a changed value",
         [](std::string b) {
             // Flips one bit and keeps the length, so a check of the size alone would not notice.
             b[b.size() - 3] ^= 0x10;
             return b;
         }},
        {"a changed length",
         [](std::string b) {
             b[24] ^= 0x01;
             return b;
         }},
    };
    Cook(R"({"name": "level", "objects": [{"name": "A", "position": [1.5, 2, 3]}]})");
    std::string good = Bytes(cooked);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        Put(cooked, damage.apply(good));
        Json read = Json::array({7});
        std::string error;
        EXPECT_EQ(CookedJson::Read(source, cooked, read, error), CookedJson::Outcome::Damaged);
        // The message must name the damaged file and stay on a single line.
        EXPECT_NE(error.find(cooked), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(read, Json::array({7}));
    }
}

TEST_F(CookedJsonTest, OnlyTheBuildsOwnContentHasForms) {
    const std::string& content = Engine::Content::Directory();
    std::string form = CookedJson::PathFor(content + "/scenes/level06.json");
    // Either variable may point the folders elsewhere, so the exact ending is checked only when
    // both are unset.
    if (!std::getenv("RIMEWAY_COOKED_DIR") && !std::getenv("RIMEWAY_CONTENT_DIR")) {
        // The expected ending is 27 characters long; a shorter string would make the subtraction
        // below wrap around.
        ASSERT_GT(form.size(), 27u);
        EXPECT_EQ(form.substr(form.size() - 27), "/scenes/level06.json.cooked");
    }
    EXPECT_EQ(CookedJson::PathFor(source), "");
    // A sibling folder whose name merely starts with the content folder's path must not match, so
    // comparing bare prefixes is not enough.
    EXPECT_EQ(CookedJson::PathFor(content + "x/scenes/level06.json"), "");
}

} // namespace
