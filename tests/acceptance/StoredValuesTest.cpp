// Extreme and wrongly typed values in the store, put there by a tool or by the game's own sums,
// through whole runs of the built game: the run ends normally, and what it stores is sound.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

struct StoredCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> prefs; // set with `rimeway prefs set`
    const char* sql;                                        // then run on prefs.db, if any
    std::map<std::string, std::string> after;               // `rimeway prefs get` once the run is over
    const char* logged;                                     // a log line of the run names it, if any
    const char* traced;                                     // a write of the run's trace, if any
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredValues : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValues, ARunOfTwoLevelsEndsNormallyAndStoresSoundValues) {
    const StoredCase& c = GetParam();
    TempDir dir;
    const std::string data = dir / "data";
    // The meter one win from full, so the first win claims a skate; the bot wins both levels of
    // seed 4.
    std::vector<std::pair<std::string, std::string>> prefs = {
        {"Tutorial", "1"}, {"LastLevel", "2"}, {"Percent", "80"}};
    prefs.insert(prefs.end(), c.prefs.begin(), c.prefs.end());
    for (const auto& [key, value] : prefs) {
        ProgramResult set = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "set", key, value, "--data-dir", data});
        ASSERT_EQ(set.exitCode, 0) << key << ": " << set.err;
    }
    if (c.sql) {
        ProgramResult sql = RunProgram(dir, "sqlite3", {data + "/prefs.db", c.sql});
        ASSERT_EQ(sql.exitCode, 0) << "the sqlite3 client: " << sql.err;
    }

    const std::string trace = dir / "trace.jsonl";
    ProgramResult run = RunProgram(dir, RIMEWAY_BINARY,
                                   {"sim", "--bot", "--levels", "2", "--seconds", "600", "--seed", "4",
                                    "--data-dir", data, "--trace", trace});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int levelEnds = 0;
    bool logged = false;
    std::string lastCoin = "(none)";
    const std::string text = ReadFile(trace);
    for (const std::string& line : Lines(text)) {
        levelEnds += line.find(R"("name":"ONLevelEnd")") != std::string::npos;
        nlohmann::json j = nlohmann::json::parse(line);
        if (j.at("k") == "log" && c.logged &&
            j.at("text").get<std::string>().find(c.logged) != std::string::npos)
            logged = true;
        if (j.at("k") == "prefs" && j.value("key", "") == "Coin") lastCoin = j.at("value").dump();
    }
    EXPECT_EQ(levelEnds, 2);
    if (c.logged) {
        EXPECT_TRUE(logged) << "no log line names " << c.logged;
    }
    if (c.traced) {
        EXPECT_THAT(text, HasSubstr(c.traced));
    }
    // The balance stored is the one the game last wrote, and it is a sound int.
    if (lastCoin != "(none)") {
        ProgramResult get = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "get", "Coin", "--data-dir", data});
        EXPECT_EQ(get.out, lastCoin + "\n");
    }
    for (const auto& [key, value] : c.after) {
        ProgramResult get = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "get", key, "--data-dir", data});
        EXPECT_EQ(get.out, value + "\n") << key;
    }
}

const std::string kMax = std::to_string(INT_MAX);

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(
        StoredCase{"RewardIndexBelowZero", {{"RewardIndex", "-1"}}, nullptr, {}, "RewardIndex", nullptr},
        StoredCase{"LargestCoinBalance",
                   {{"Coin", kMax}},
                   nullptr,
                   {{"Coin", kMax}},
                   nullptr,
                   R"("key":"Coin","value":2147483647,"add":)"},
        StoredCase{"LargestSkate",
                   {{"Skate", kMax}, {"RewardIndex", "0"}},
                   nullptr,
                   {{"Skate", kMax}, {"RewardIndex", kMax}},
                   nullptr,
                   R"("key":"Skate","value":2147483647,"add":1})"},
        StoredCase{"LargestAttemptCount",
                   {{"Attempt Level002", kMax}},
                   nullptr,
                   {{"Attempt Level002", kMax}},
                   nullptr,
                   nullptr},
        StoredCase{"CoinAsText",
                   {},
                   "INSERT INTO prefs VALUES('Coin', 'int', 'many')",
                   {},
                   "Coin",
                   R"("key":"Coin")"},
        StoredCase{"CoinBeyondInt",
                   {},
                   "INSERT INTO prefs VALUES('Coin', 'int', 99999999999)",
                   {{"Coin", kMax}},
                   "Coin",
                   nullptr}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

} // namespace
