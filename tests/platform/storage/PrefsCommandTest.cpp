/*
 * Runs the prefs command in-process with string streams in place of the terminal, and checks its
 * exit code, its output and what it leaves in the store. Success exits with 0, a failure at run
 * time such as a missing key or an unusable folder with 1, and bad usage or a refused value with
 * 2. Calls in a test are linked by the data folder they share, and some tests open a
 * PreferenceStore on it to see the stored type, which the output of get does not show.
 */
#include "app/PrefsCommand.h"

#include "StorageTestSupport.h"
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

using namespace Engine;
using namespace StorageTest;

namespace {

struct Outcome {
    // Starts at a value that none of the tests expects.
    int code = -1;
    std::string out;
    std::string err;
};

Outcome Prefs(const std::string& dataDir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome outcome;
    outcome.code = RunPrefsCommand(dataDir, args, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST(PrefsCommand, EditsTheStoreAndPrintsWhatItHolds) {
    TempDir dir;
    Outcome set = Prefs(dir.str(), {"set", "Coin", "5"});
    EXPECT_EQ(set.code, 0) << set.err;
    // A successful set prints nothing on either stream.
    EXPECT_EQ(set.out + set.err, "");
    EXPECT_EQ(Prefs(dir.str(), {"set", "CharacterCustomization", R"({"hat":1})"}).code, 0);

    Outcome get = Prefs(dir.str(), {"get", "Coin"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "5\n");
    EXPECT_EQ(Prefs(dir.str(), {"get", "CharacterCustomization"}).out, "{\"hat\":1}\n");

    Outcome list = Prefs(dir.str(), {"list"});
    EXPECT_EQ(list.code, 0);
    // One line a key, sorted, with tabs between key, type and value.
    EXPECT_EQ(list.out, "CharacterCustomization\tstring\t{\"hat\":1}\nCoin\tint\t5\n");

    EXPECT_EQ(Prefs(dir.str(), {"delete", "Coin"}).code, 0);
    // The default of -1 comes back only if the row is really gone.
    EXPECT_EQ(PreferenceStore(dir.str()).GetInt("Coin", -1), -1);
    EXPECT_EQ(Prefs(dir.str(), {"reset"}).code, 0);
    EXPECT_EQ(Prefs(dir.str(), {"list"}).out, "");
}

TEST(PrefsCommand, AMissingKeyIsARuntimeFailure) {
    TempDir dir;
    // The command is stricter than the store here: DeleteKey succeeds on a missing key, but the
    // delete verb has to report it.
    for (const char* verb : {"get", "delete"}) {
        Outcome outcome = Prefs(dir.str(), {verb, "Coin"});
        EXPECT_EQ(outcome.code, 1) << verb;
        EXPECT_EQ(outcome.out, "") << verb;
        EXPECT_EQ(outcome.err, "no such key: Coin\n") << verb;
    }
}

struct SetCase {
    const char* typed;
    PreferenceStore::Type type;
};

class PrefsCommandSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(PrefsCommandSet, StoresAnIntOnlyForA32BitDecimal) {
    TempDir dir;
    ASSERT_EQ(Prefs(dir.str(), {"set", "Key", GetParam().typed}).code, 0);
    std::optional<PreferenceStore::Entry> entry = PreferenceStore(dir.str()).Find("Key");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, GetParam().type);
    // Whatever the type, get prints back exactly what was typed. "+5" shows why it has to be a
    // string: as an int it would come back as 5.
    EXPECT_EQ(Prefs(dir.str(), {"get", "Key"}).out, std::string(GetParam().typed) + "\n");
}

using Type = PreferenceStore::Type;
// Only plain decimal digits with an optional minus count as an int, up to both ends of the 32-bit
// range. A plus sign, a leading space, a fraction, a hex prefix or nothing at all makes a string
// of a new key.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsCommandSet,
                         ::testing::Values(SetCase{"5", Type::Int}, SetCase{"-12", Type::Int},
                                           SetCase{"2147483647", Type::Int},
                                           SetCase{"-2147483648", Type::Int}, SetCase{"+5", Type::String},
                                           SetCase{"5.0", Type::String}, SetCase{" 5", Type::String},
                                           SetCase{"0x10", Type::String}, SetCase{"", Type::String},
                                           SetCase{"five", Type::String}));

struct UsageCase {
    std::vector<std::string> args;
    // A fragment to look for, not the whole message.
    const char* expected;
};

class PrefsCommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PrefsCommandUsage, BadUsageExitsTwoWithOneLineAndTouchesNothing) {
    TempDir dir;
    // Names a folder that does not exist yet. It must still be missing afterwards, so the
    // arguments have to be checked before a store is opened, as opening one would create it.
    std::string dataDir = dir.File("data");
    Outcome outcome = Prefs(dataDir, GetParam().args);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(CountLines(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(GetParam().expected), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(dataDir));
}

// No arguments gives the summary of the verbs, while a known verb with too few or too many gives
// the usage of that verb alone. An empty key has the right count but is refused as well.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsCommandUsage,
                         ::testing::Values(UsageCase{{}, "usage: rimeway prefs list | get KEY"},
                                           UsageCase{{"frobnicate"}, "unknown prefs command 'frobnicate'"},
                                           UsageCase{{"list", "Coin"}, "usage: rimeway prefs list"},
                                           UsageCase{{"get"}, "usage: rimeway prefs get KEY"},
                                           UsageCase{{"set", "Coin"}, "usage: rimeway prefs set KEY VALUE"},
                                           UsageCase{{"set", "Coin", "1", "2"},
                                                     "usage: rimeway prefs set KEY VALUE"},
                                           UsageCase{{"delete"}, "usage: rimeway prefs delete KEY"},
                                           UsageCase{{"reset", "now"}, "usage: rimeway prefs reset"},
                                           UsageCase{{"get", ""}, "key cannot be empty"}));

struct RejectCase {
    const char* name;
    // With nullopt the key does not exist before the set.
    std::optional<const char*> held; // what the key holds before, as `prefs set` would store it
    const char* typed;
    const char* expected;
};

class PrefsCommandReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(PrefsCommandReject, AValueThatIsNoIntForAnIntExitsTwoWithOneLineAndKeepsTheOldValue) {
    const RejectCase& c = GetParam();
    TempDir dir;
    if (c.held) {
        ASSERT_EQ(Prefs(dir.str(), {"set", "Coin", *c.held}).code, 0);
    }
    Outcome outcome = Prefs(dir.str(), {"set", "Coin", c.typed});
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(CountLines(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << outcome.err;
    Outcome get = Prefs(dir.str(), {"get", "Coin"});
    // The old value must survive the refusal. If there was none, get prints nothing on its output,
    // which shows that the refused value was not stored either.
    EXPECT_EQ(get.out, c.held ? std::string(*c.held) + "\n" : "");
}

// Two rules meet here. A whole number outside the range is refused even for a new key, as
// 2147483648, one above INT_MAX, shows. Text such as 'many' is refused only because the key
// already holds an int; for a new key it would become a string. Twenty nines do not fit in 64 bits
// either, so the range check must cope with more than a wider integer can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsCommandReject,
    ::testing::Values(
        RejectCase{"OneAboveTheLargest", std::nullopt, "2147483648", "Coin: 2147483648 is not a whole"},
        RejectCase{"OneBelowTheSmallest", "5", "-2147483649", "-2147483649 is not a whole number"},
        RejectCase{"TwentyDigits", "5", "99999999999999999999", "from -2147483648 to 2147483647"},
        RejectCase{"TextForAnInt", "5", "many", "Coin holds an int, and 'many' is not"},
        RejectCase{"RealForAnInt", "5", "5.5", "'5.5' is not a whole number"}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(PrefsCommand, AStringKeyStaysAStringWhateverItReadsLike) {
    TempDir dir;
    ASSERT_EQ(Prefs(dir.str(), {"set", "CharacterCustomization", "{}"}).code, 0);
    // For a new key, 5 would be stored as an int, but the type already held decides.
    ASSERT_EQ(Prefs(dir.str(), {"set", "CharacterCustomization", "5"}).code, 0);
    std::optional<PreferenceStore::Entry> entry = PreferenceStore(dir.str()).Find("CharacterCustomization");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, PreferenceStore::Type::String);
    EXPECT_EQ(entry->stringValue, "5");
}

TEST(PrefsCommand, AnUnusableDataDirectoryIsARuntimeFailure) {
    TempDir dir;
    WriteFile(dir.File("file"), "x");
    // The store writes its own line to stderr about the folder; capturing it keeps it out of the
    // test output. The command's message arrives in the stream it was given.
    testing::internal::CaptureStderr();
    Outcome outcome = Prefs(dir.File("file/data"), {"set", "Coin", "5"});
    testing::internal::GetCapturedStderr();
    // A store falls back to memory here and would accept the write, but the value would be gone
    // when the command ends, so the command has to fail.
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "cannot open the preferences in " + dir.File("file/data") + "\n");
}

TEST(PrefsCommand, NoDataDirectoryMeansTheDefaultOne) {
    TempDir dir;
    // An empty folder argument makes the command take its folder from this variable.
    ScopedEnv env("RIMEWAY_DATA_DIR", dir.File("default"));
    ASSERT_EQ(Prefs("", {"set", "Coin", "8"}).code, 0);
    EXPECT_EQ(PreferenceStore(dir.File("default")).GetInt("Coin"), 8);
}

} // namespace
