/*
 * Holds the quick JSON reader to nlohmann's own parser. Each text goes through ReadPlainJson,
 * which either gives a value or declines, and through SceneLoader::ParseJson, which must succeed
 * exactly where nlohmann does. Results are compared by a recursive check that is stricter than
 * nlohmann's equality. The later tests cover nesting depth, the place named in an error, and the
 * real content files.
 */
#include "platform/core/JsonReader.h"
#include "platform/core/Content.h"
#include "platform/core/Files.h"
#include "platform/core/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace {

using Engine::Json;
using namespace std::string_view_literals;

// Equal values of equal types all the way down: nlohmann's == takes 1 and 1.0 as equal.
::testing::AssertionResult SameValue(const Json& a, const Json& b) {
    // Signed, unsigned and floating numbers are separate types in nlohmann, so this also tells an
    // unsigned 3 from a signed 3. Once the types match, both sides can be walked as the same kind.
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << a.dump() << " is a " << a.type_name() << ", " << b.dump() << " a " << b.type_name();
    if (a.is_object()) {
        // Keys are unique within an object, so equal sizes plus every key of a found in b means
        // the key sets are the same. Walking a alone is then enough.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
        for (auto it = a.begin(); it != a.end(); ++it) {
            // The lookup comes before b[it.key()] because indexing a const object by a key it
            // lacks is undefined in nlohmann.
            if (!b.contains(it.key())) return ::testing::AssertionFailure() << "no key " << it.key();
            if (auto r = SameValue(it.value(), b[it.key()]); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = SameValue(a[i], b[i]); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
    return ::testing::AssertionSuccess();
}

struct Case {
    std::string_view text;
    bool plain; // read by the quick reader, not left to nlohmann
};

// What the quick reader takes must be exactly nlohmann's value; what it declines is nlohmann's
// to read or refuse, and ParseJson's answer is then nlohmann's own.
TEST(JsonReader, ReadsWhatNlohmannReadsAndDeclinesTheRest) {
    const Case cases[] = {
        {R"({"name": "A", "position": [1.5, -2, 0.0], "n": 3, "big": 18446744073709551615})", true},
        {" \t\r\n[true, false, null, {}, [], \"\"] \n", true},
        {R"({"a": 1, "a": "later"})", true}, // the last of repeated keys
        {R"(["tab\tquote\"slash\/back\\nl\n\b\f\r"])", true},
        {"[\"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xBF\"]", true},
        {"[-0, 0, -9223372036854775808, 1e3, 1E-3, 2.5e+2, -0.0, 0.1]", true},
        {"[5e-324, 1.7976931348623157e308]", true},
        {"[\"\\u00e9\"]", false},                                // \u escapes are nlohmann's
        {"\xEF\xBB\xBF{}", false},                               // a byte-order mark
        {"[18446744073709551616, -9223372036854775809]", false}, // a double in nlohmann
        {"[1e999]", false},                                      // out of range: nlohmann's error
        {"[1e-999]", false},
        {"", false},
        {"{\"a\": 1,}", false},
        {"[1 2]", false},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[-]", false},
        {"[1e]", false},
        {"[tru]", false},
        {"{\"a\" 1}", false},
        {"{1: 2}", false},
        {"[\"open]", false},
        {"[\"ctrl\x01\"]", false},
        {"[\"\\x\"]", false},
        {"[\"\xC0\x80\"]", false},     // overlong
        {"[\"\xED\xA0\x80\"]", false}, // a surrogate
        {"[\"\xF4\x90\x80\x80\"]", false},
        {"[\"\xE2\x80\"]", false}, // cut short
        {"{} x", false},
        {"[1]\0"sv, false},
        {"[1] // a comment", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Copied with its length, so the row ending in a NUL stays four characters long and the
        // NUL reaches the readers.
        std::string text(c.text);
        Json quick;
        bool plain = Engine::ReadPlainJson(text, quick);
        EXPECT_EQ(plain, c.plain);
        // With exceptions turned off, malformed text comes back as a discarded value instead of
        // throwing.
        Json reference = Json::parse(text, nullptr, false);
        if (plain) {
            // This also catches text the quick reader takes but nlohmann refuses: a discarded
            // value's type matches no value that was read.
            EXPECT_TRUE(SameValue(quick, reference));
        }

        Json parsed;
        std::string error;
        bool ok = Engine::SceneLoader::ParseJson(text, "f.json", parsed, error);
        EXPECT_EQ(ok, !reference.is_discarded()) << error;
        if (ok) {
            EXPECT_TRUE(SameValue(parsed, reference));
        } else {
            // rfind from position 0 can match only at the start, so this is a prefix test: the
            // error must open with the file name passed in.
            EXPECT_EQ(error.rfind("f.json: ", 0), 0u) << error;
        }
    }
}

TEST(JsonReader, DeepNestingIsLeftToNlohmann) {
    // 300 levels must be declined and 200 taken, so the deepest nesting the quick reader accepts
    // may lie anywhere from 200 to 299. ParseJson must still read the 300 levels.
    std::string deep = std::string(300, '[') + std::string(300, ']');
    Json quick;
    EXPECT_FALSE(Engine::ReadPlainJson(deep, quick));
    std::string shallow = std::string(200, '[') + std::string(200, ']');
    ASSERT_TRUE(Engine::ReadPlainJson(shallow, quick));
    EXPECT_TRUE(SameValue(quick, Json::parse(shallow)));
    Json parsed;
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::ParseJson(deep, "f.json", parsed, error)) << error;
    EXPECT_TRUE(SameValue(parsed, Json::parse(deep)));
}

TEST(JsonReader, AFaultyFileKeepsItsLineAndColumn) {
    // Starts with a known value so that the last check can tell whether a failed parse wrote to
    // it.
    Json parsed = Json::array({1});
    std::string error;
    EXPECT_FALSE(Engine::SceneLoader::ParseJson("{\n  \"a\": [1,\n  2,,]\n}", "s.json", parsed, error));
    // The third line is two spaces, then 2 in column 3, a comma in column 4 and the unexpected
    // second comma in column 5.
    EXPECT_EQ(error.rfind("s.json: line 3, column 5: malformed JSON: ", 0), 0u) << error;
    EXPECT_EQ(parsed, Json::array({1})) << "a refused text changed the value";
}

// The content itself, every scene and template, reads to nlohmann's values without falling back.
TEST(JsonReader, EveryContentFileReadsPlainly) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Engine::Content::Directory())) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::string text, error;
        // A failed ASSERT leaves the whole test, so the walk ends at the first bad file, which the
        // trace names.
        ASSERT_TRUE(Engine::ReadWholeFile(entry.path().string(), 16 << 20, text, error)) << error;
        Json quick;
        ASSERT_TRUE(Engine::ReadPlainJson(text, quick));
        EXPECT_TRUE(SameValue(quick, Json::parse(text)));
        ++files;
    }
    // Without this, a wrong or empty content directory would pass with nothing compared.
    EXPECT_GT(files, 10);
}

} // namespace
