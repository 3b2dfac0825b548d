/*
 * Checks that the analytics report passes over level names whose number does not fit an int. Each
 * case queues one such event and one ordinary failure of level 2, closes the queue, runs the
 * report on its directory, and expects a row for level 2 alone with nothing on the error stream.
 */
#include "app/AnalyticsReport.h"

#include "platform/services/AnalyticsService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

struct NameCase {
    const char* name;
    bool progression; // else a design event
};

// Level names the queue may hold from other builds or damaged rows: a number past any int is no
// level, and the report goes on with the rest.
class ReportOfOddNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReportOfOddNames, SkipsWhatIsNoLevelAndCountsTheRest) {
    // Hashing the name gives each case its own directory without putting the odd name itself into
    // a path.
    auto dir =
        std::filesystem::temp_directory_path() / ("rimeway-report-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(std::hash<std::string>()(GetParam().name)));
    std::filesystem::remove_all(dir);
    auto& analytics = Engine::AnalyticsService::Shared();
    ASSERT_TRUE(analytics.Open(dir.string()));
    if (GetParam().progression)
        analytics.NewProgressionEvent(Engine::ProgressionStatus::Start, GetParam().name);
    else
        analytics.NewDesignEvent(GetParam().name, 3);
    analytics.NewProgressionEvent(Engine::ProgressionStatus::Fail, "Level002");
    // The queue is closed first, so the report opens a finished file.
    analytics.Close();

    std::ostringstream out, err;
    EXPECT_EQ(RunAnalyticsReport(dir.string(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    std::istringstream lines(out.str());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // An assertion, not an expectation, because the next check indexes the third row.
    ASSERT_EQ(rows.size(), 3u) << out.str(); // first opens, the header, level 2
    // The spaces after the digit show that the level is exactly 2, not a longer number starting
    // with 2.
    EXPECT_EQ(rows[2].substr(0, 7), "2      ");
    EXPECT_EQ(out.str().find("99999"), std::string::npos) << out.str();
    std::filesystem::remove_all(dir);
}

// One case for each name form the tracking sends. The last is 00 followed by 2147483648, one more
// than the largest 32-bit int; it contains no 99999, so the row count is what catches it.
INSTANTIATE_TEST_SUITE_P(Cases, ReportOfOddNames,
                         ::testing::Values(NameCase{"Level0099999999999", true},
                                           NameCase{"Attempt Level0099999999999", false},
                                           NameCase{"Level_Time0099999999999", false},
                                           NameCase{"Fail_Level_Time002147483648", false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may not contain spaces, so "Attempt Level..." becomes
                             // "Attempt_Level...".
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

} // namespace
