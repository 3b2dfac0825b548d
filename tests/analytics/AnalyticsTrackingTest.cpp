/*
 * Plays levels in throwaway worlds and checks which analytics events and stored values each play
 * leaves behind. The fixture opens the shared preference store and the shared event queue on one
 * temporary directory. A test then alternates a simulated play with a read of the events queued
 * since the last read. Because the store outlives each world, a later play sees the counts and
 * first-time marks of the earlier ones, so the order of plays within a test matters. Further tests
 * print the report from a queue, from a missing or damaged one, and time the delayed start of the
 * service.
 */
#include "analytics/AnalyticsTracking.h"
#include "analytics/AnalyticsInit.h"
#include "app/AnalyticsReport.h"
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Platform.h"
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using Engine::AnalyticsService;
using Engine::PreferenceStore;
using Engine::World;

namespace {

// The store and the service are process-wide, so the fixture points both at its own directory
// before a test and closes both after it. Without that, one test's attempt counts would carry over
// into the next.
class AnalyticsTrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes running side by side out
        // of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("rimeway-analytics-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        PreferenceStore::Open(dir_.string());
        AnalyticsService::Shared().Open(dir_.string());
    }
    void TearDown() override {
        // Both are closed before the directory goes, so neither still holds a file in it open.
        PreferenceStore::CloseShared();
        AnalyticsService::Shared().Close();
        std::filesystem::remove_all(dir_);
    }

    // One play of level `n`: its scene starts, `seconds` pass, then the level ends (or not).
    void Play(int n, double seconds, std::optional<bool> win, int ends = 1) {
        // The world lives for this call only, so each play starts its clock and its tracking
        // afresh while the store and the queue carry on.
        World world;
        // The scene number doubles as the level number, so n + 1 scenes are declared to make index
        // n a valid one.
        world.SetSceneSource(n + 1, [](World& w, int, std::string&) {
            w.CreateObject("Analytics").AddComponent<AnalyticsTracking>();
            return true;
        });
        std::string error;
        // A failed assertion here leaves only this function; the calling test goes on.
        ASSERT_TRUE(world.LoadSceneNow(n, error));
        world.Frame(0); // starts the tracking at the scene's first frame
        // Half-second steps add up exactly in binary, so 37.5 s is 75 frames and the halves that
        // the rounding checks need arrive unspoiled.
        for (double t = 0; t < seconds - 1e-9; t += 0.5)
            world.Frame(0.5f);
        world.time().timeScale = 0; // a paused game's time still counts
        // Without a result no end is raised, which models a level left midway; a count above one
        // repeats the same end with no frame between.
        for (int i = 0; i < ends && win; ++i)
            Managers::EventManager::Instance().OnONLevelEnd(*win);
    }

    // The events queued since the last call, as "kind status name value/score" lines.
    std::vector<std::string> Sent() {
        std::vector<AnalyticsService::Event> events;
        std::string error;
        EXPECT_TRUE(AnalyticsService::ReadAll((dir_ / "analytics.db").string(), events, error)) << error;
        std::vector<std::string> lines;
        // The whole queue is read each time, and the index kept from the last call skips what was
        // already returned.
        for (size_t i = seen_; i < events.size(); ++i) {
            const auto& e = events[i];
            std::ostringstream s;
            // An empty status prints as a dash, so design events keep the same columns as
            // progression events.
            s << e.kind << " " << (e.status.empty() ? "-" : e.status) << " " << e.name;
            if (e.score) s << " score=" << *e.score;
            if (e.value) s << " value=" << *e.value;
            lines.push_back(s.str());
        }
        seen_ = events.size();
        return lines;
    }

    std::filesystem::path dir_;
    size_t seen_ = 0;
};

TEST_F(AnalyticsTrackingTest, FirstStartThenReloadThenWinsAndLosses) {
    Play(1, 1.0, std::nullopt);
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"progression start Level001", "design - Attempt Level001 value=1"}));
    PreferenceStore& prefs = PreferenceStore::Shared();
    EXPECT_EQ(prefs.GetInt("LastLevel"), 1);
    EXPECT_EQ(prefs.GetInt("FirstPlay001"), 1);
    EXPECT_EQ(prefs.GetInt("Attempt Level001"), 1);

    // A win after 37.5 s: the time rounds to the even 38.
    Play(1, 37.5, true);
    // No start event this time: only the first play of a level sends one, and FirstPlay001 is
    // already stored.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"design - Attempt Level001 value=2",
                                                "progression complete Level001 score=38",
                                                "design - Level_Time001 value=38"}));
    EXPECT_EQ(prefs.GetInt("FirstComplete001"), 1);

    // A later win sends only its time; 2.5 s rounds down to the even 2.
    Play(1, 2.5, true);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"design - Attempt Level001 value=3",
                                                "design - Level_Time001 value=2"}));

    // Every loss sends both events; a second level end repeats them with the same time.
    Play(1, 12.5, false, 2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "design - Attempt Level001 value=4", "progression fail Level001 score=12",
                          "design - Fail_Level_Time001 value=12", "progression fail Level001 score=12",
                          "design - Fail_Level_Time001 value=12"}));
}

// Counting up from INT_MAX would overflow, so the count stays there; INT_MAX - 1 still takes its
// one step. A negative count is treated as none, so both -5 and INT_MIN become 1.
TEST_F(AnalyticsTrackingTest, TheAttemptCountStopsAtTheLargestIntAndNeverCountsFromBelowZero) {
    PreferenceStore& prefs = PreferenceStore::Shared();
    for (auto [stored, counted] :
         {std::pair{INT_MAX, INT_MAX}, {INT_MAX - 1, INT_MAX}, {-5, 1}, {INT_MIN, 1}}) {
        prefs.SetInt("Attempt Level001", stored);
        Play(1, 0.5, std::nullopt);
        EXPECT_EQ(prefs.GetInt("Attempt Level001"), counted) << "stored " << stored;
        std::vector<std::string> sent = Sent();
        ASSERT_FALSE(sent.empty());
        // The last event is compared because the first round also queues a start event ahead of
        // it. The expected number goes through a float and a stream as the sent one does, since a
        // large count prints in rounded exponent form.
        EXPECT_EQ(sent.back(), "design - Attempt Level001 value=" +
                                   (std::ostringstream() << static_cast<float>(counted)).str());
    }
}

// Two zeros go before the number whatever its length, so level 1 is Level001 but level 12 is
// Level0012, not Level012.
TEST_F(AnalyticsTrackingTest, LevelTwelveNamesAndTheReport) {
    Play(12, 3.5, true);
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "progression start Level0012", "design - Attempt Level0012 value=1",
                          "progression complete Level0012 score=4", "design - Level_Time0012 value=4"}));
    Play(12, 6.0, false);
    EXPECT_TRUE(PreferenceStore::Shared().HasKey("Attempt Level0012"));
    EXPECT_EQ(PreferenceStore::Shared().GetInt("LastLevel"), 12);

    std::ostringstream out, err;
    // The report works from the queued, already rounded times, so the 3.5 s win shows as 4.0 s.
    // Two plays make two attempts but a single start.
    EXPECT_EQ(RunAnalyticsReport(dir_.string(), out, err), 0) << err.str();
    // level, starts, attempts, completes, fails, median win, median fail
    EXPECT_NE(out.str().find("12           1         2          1      1          4.0 s        6.0 s"),
              std::string::npos)
        << out.str();
}

// The directory does not exist, and the report must answer with exit code 1 and a message.
TEST_F(AnalyticsTrackingTest, ReportWithoutAQueueIsOneClearLine) {
    std::ostringstream out, err;
    EXPECT_EQ(RunAnalyticsReport((dir_ / "nothing-here").string(), out, err), 1);
    EXPECT_NE(err.str().find("no analytics recorded yet"), std::string::npos);
}

TEST_F(AnalyticsTrackingTest, ReportOnADamagedQueueIsOneLineWhateverTheDamageQuotes) {
    // A damaged schema whose error quotes an object name with a line break in it.
    std::filesystem::create_directories(dir_ / "damaged");
    // The fixture is copied under the name the report looks for in a data directory.
    std::filesystem::copy_file(std::string(RIMEWAY_TEST_DIR) + "/analytics/fixtures/schema-with-line-break.db",
                               dir_ / "damaged" / "analytics.db");
    std::ostringstream out, err;
    EXPECT_EQ(RunAnalyticsReport((dir_ / "damaged").string(), out, err), 1);
    std::string line = err.str();
    // The one line break allowed is the one that ends the message, so a break inside the quoted
    // object name must not reach the output.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find("analytics.db"), std::string::npos) << line;
}

TEST(AnalyticsInit, StartsTheServiceAQuarterSecondLaterOnEveryPlatform) {
    for (auto platform : {Engine::DevicePlatform::Desktop, Engine::DevicePlatform::IOS}) {
        Engine::OverridePlatform(platform);
        // Closing clears the initialized state that the previous platform's round left behind.
        AnalyticsService::Shared().Close();
        World world;
        world.CreateObject("Analytics").AddComponent<Managers::AnalyticsInit>();
        // The checks fall on either side of 0.25 s, at 14 frames (0.233 s) and 16 frames (0.267
        // s). Frame 15 lands on the limit itself, where float rounding could decide, so nothing is
        // checked there.
        for (int i = 0; i < 14; ++i)
            world.Frame(1.0f / 60); // 0.233 s
        EXPECT_FALSE(AnalyticsService::Shared().initialized());
        for (int i = 0; i < 2; ++i)
            world.Frame(1.0f / 60);
        EXPECT_TRUE(AnalyticsService::Shared().initialized());
    }
    // The override is global and would otherwise stay on iOS for the tests that follow.
    Engine::OverridePlatform(Engine::DevicePlatform::Desktop);
}

} // namespace
