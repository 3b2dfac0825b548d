/*
 * Checks the small platform services by what they leave behind: rows in the analytics database,
 * lines in the world's trace, and callbacks. Most tests follow one pattern: open a trace or queue
 * in a temporary folder, call the service, close it or let the World go out of scope, then read
 * the files back. Time comes from the frames passed to World::Frame, which makes timestamps and
 * durations exact. Settings come from environment variables, which belong to the whole process, so
 * a test that sets one also unsets it.
 */
#include "platform/core/Clock.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/AttributionService.h"
#include "platform/services/Haptics.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/SocialPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Engine;

namespace {

class TempDir {
public:
    TempDir() {
        // The process id keeps test processes running side by side apart, and the test name
        // separates tests within one process. Two of these objects in the same test would share a
        // folder, and the second would empty it.
        path_ = std::filesystem::temp_directory_path() /
                ("rimeway-services-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, so the test starts from
        // an empty folder.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    [[nodiscard]] std::string str() const { return path_.string(); }
    [[nodiscard]] std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, not an error, so a check that some text is
// absent proves nothing unless another check finds text that is present.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AnalyticsService, QueuesEventsInTheDatabaseAndTheTrace) {
    TempDir dir;
    World world;
    std::string error;
    ASSERT_TRUE(world.trace().Open(dir.File("trace.jsonl"), error));
    AnalyticsService analytics;
    ASSERT_TRUE(analytics.Open(dir.str()));
    // Moves the clock on by 2.5 seconds before the first event, which is where the 02.500 in its
    // expected timestamp comes from.
    world.Frame(2.5f);
    analytics.NewProgressionEvent(ProgressionStatus::Start, "Level001");
    analytics.NewDesignEvent("Attempt Level001", 1);
    analytics.NewProgressionEvent(ProgressionStatus::Complete, "Level001", 38);
    analytics.Close();
    world.trace().Close();

    std::vector<AnalyticsService::Event> events;
    ASSERT_TRUE(AnalyticsService::ReadAll(dir.File("analytics.db"), events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, "progression");
    EXPECT_EQ(events[0].status, "start");
    EXPECT_EQ(events[0].name, "Level001");
    EXPECT_FALSE(events[0].score);
    EXPECT_EQ(events[0].at, "2026-01-01T00:00:02.500Z"); // the fixed clock of headless runs
    EXPECT_EQ(events[1].kind, "design");
    EXPECT_EQ(events[1].value, 1.0);
    EXPECT_EQ(events[2].score, 38);

    std::string trace = ReadFile(dir.File("trace.jsonl"));
    EXPECT_NE(trace.find(R"("k":"analytics","type":"progression","status":"start","name":"Level001"})"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find(R"("k":"analytics","type":"design","name":"Attempt Level001","value":1})"),
              std::string::npos);
    EXPECT_NE(trace.find(R"("status":"complete","name":"Level001","score":38})"), std::string::npos);
}

TEST(AnalyticsService, DamagedQueueIsMovedAsideAndANewOneStarts) {
    TempDir dir;
    { std::ofstream(dir.File("analytics.db")) << std::string(4096, 'x'); }
    AnalyticsService analytics;
    // 4096 bytes of x lack the header every SQLite database starts with, so the file is not a
    // database. Open still has to succeed, by renaming that file and creating an empty queue under
    // the old name.
    ASSERT_TRUE(analytics.Open(dir.str()));
    analytics.NewDesignEvent("Attempt Level001", 1);
    analytics.Close();
    EXPECT_TRUE(std::filesystem::exists(dir.File("analytics.db.damaged-1")));
    std::vector<AnalyticsService::Event> events;
    std::string error;
    ASSERT_TRUE(AnalyticsService::ReadAll(dir.File("analytics.db"), events, error)) << error;
    EXPECT_EQ(events.size(), 1u);
}

// A close leaves a short log beside the file, holding every page of a new queue: a damaged file
// must not pass for a good one behind it.
TEST(AnalyticsService, DamagedQueueBesideItsLogIsStillFound) {
    TempDir dir;
    AnalyticsService analytics;
    ASSERT_TRUE(analytics.Open(dir.str()));
    analytics.NewDesignEvent("Attempt Level001", 1);
    analytics.Close();
    { std::ofstream(dir.File("analytics.db")) << std::string(4096, 'x'); }
    // The ofstream above replaced the database but left its log alone. The same service object is
    // opened a second time, so Close must leave it reusable.
    ASSERT_TRUE(analytics.Open(dir.str()));
    analytics.Close();
    EXPECT_TRUE(std::filesystem::exists(dir.File("analytics.db.damaged-1")));
}

// Each callback records the same word the setting uses for that outcome, so one comparison covers
// all four cases, and a listener that was never called leaves the string empty.
struct Outcome : TrackingAuthorizationListener {
    std::string seen;
    void GameAnalyticsATTListenerNotDetermined() override { seen = "notdetermined"; }
    void GameAnalyticsATTListenerRestricted() override { seen = "restricted"; }
    void GameAnalyticsATTListenerDenied() override { seen = "denied"; }
    void GameAnalyticsATTListenerAuthorized() override { seen = "authorized"; }
};

TEST(AnalyticsService, AuthorizationOutcomeComesFromTheSetting) {
    AnalyticsService analytics;
    for (const char* outcome : {"denied", "restricted", "notdetermined", "authorized"}) {
        // The last argument lets setenv replace the value from the previous round. The service
        // object is the same throughout, so it has to look at the variable on each request instead
        // of remembering it.
        setenv("RIMEWAY_TRACKING_AUTHORIZATION", outcome, 1);
        Outcome listener;
        analytics.RequestTrackingAuthorization(listener);
        // Checked straight after the request with no frame in between: the answer must arrive
        // during the call, and the listener is gone by the next round.
        EXPECT_EQ(listener.seen, outcome);
    }
    unsetenv("RIMEWAY_TRACKING_AUTHORIZATION");
}

TEST(ServiceSettings, SecretsComeFromTheEnvironmentAndAreMaskedInTheTrace) {
    TempDir dir;
    setenv("RIMEWAY_ATTRIBUTION_TOKEN", "abcdefghijkl", 1);
    // The settings are held after they are read, so a changed variable only shows after a reload.
    // The reload at the end of the test drops the token again for the tests that follow.
    ServiceSettings::Reload();
    EXPECT_EQ(ServiceSettings::Get().attributionToken, "abcdefghijkl");
    // Two characters stay at each end and the rest become asterisks: 12 characters give 2 shown, 8
    // hidden, 2 shown.
    EXPECT_EQ(ServiceSettings::Masked("abcdefghijkl"), "ab********kl");
    EXPECT_EQ(ServiceSettings::Masked(""), "(unset)");
    {
        World world;
        std::string error;
        ASSERT_TRUE(world.trace().Open(dir.File("trace.jsonl"), error));
        AttributionConfig config(ServiceSettings::Get().attributionToken, AttributionEnvironment::Production);
        config.setLogLevel(AttributionLogLevel::Verbose);
        AttributionService::start(config);
    }
    std::string trace = ReadFile(dir.File("trace.jsonl"));
    // The full token may not appear anywhere in the trace. An empty trace would pass this too, so
    // the next check, for the masked start line, is needed with it.
    EXPECT_EQ(trace.find("abcdefghijkl"), std::string::npos) << trace;
    EXPECT_NE(trace.find(
                  R"("call":"start","token":"ab********kl","environment":"production","logLevel":"verbose")"),
              std::string::npos)
        << trace;
    unsetenv("RIMEWAY_ATTRIBUTION_TOKEN");
    ServiceSettings::Reload();
}

TEST(SocialPlatform, InitCompletesOnTheNextFrame) {
    // The state is static and outlives a test, so it is cleared before use and again at the end.
    SocialPlatform::ResetForTests();
    World world;
    int calls = 0;
    bool initializedInCallback = false;
    SocialPlatform::Init([&] {
        ++calls;
        initializedInCallback = SocialPlatform::IsInitialized();
    });
    // Init must not call back from inside itself; the call comes with the next frame, and the
    // later frame shows it is not repeated.
    EXPECT_EQ(calls, 0);
    world.Frame(1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(initializedInCallback);
    world.Frame(1.0f / 60);
    EXPECT_EQ(calls, 1);

    setenv("RIMEWAY_SOCIAL_FAIL", "1", 1);
    SocialPlatform::ResetForTests();
    SocialPlatform::Init([&] { initializedInCallback = SocialPlatform::IsInitialized(); });
    world.Frame(1.0f / 60);
    // The flag was true from the first part, so finding it false shows that the callback also runs
    // when initialization fails.
    EXPECT_FALSE(initializedInCallback);
    unsetenv("RIMEWAY_SOCIAL_FAIL");
    SocialPlatform::ResetForTests();
}

TEST(Haptics, LeavesTraceLinesOnADesktop) {
    TempDir dir;
    {
        World world;
        std::string error;
        ASSERT_TRUE(world.trace().Open(dir.File("trace.jsonl"), error));
        Haptics::Initialize();
        Haptics::Vibrate(50);
        Haptics::Nope();
    }
    std::string trace = ReadFile(dir.File("trace.jsonl"));
    EXPECT_NE(trace.find(R"("k":"haptic","call":"Initialize")"), std::string::npos);
    EXPECT_NE(trace.find(R"("k":"haptic","call":"Vibrate","args":[50])"), std::string::npos);
    EXPECT_NE(trace.find(R"("k":"haptic","call":"Nope")"), std::string::npos);
}

TEST(Stopwatch, FollowsTheFixedClockOfHeadlessRuns) {
    World world;
    Stopwatch watch;
    watch.Start();
    for (int i = 0; i < 150; ++i)
        world.Frame(0.25f);
    world.time().timeScale = 0; // a paused game keeps counting
    world.Frame(0.5f);
    watch.Stop();
    world.Frame(1.0f);
    // 150 frames of 0.25 seconds are 37.5, and the paused frame adds 0.5, which makes 38. The
    // one-second frame after Stop is not counted.
    EXPECT_DOUBLE_EQ(watch.ElapsedSeconds(), 38.0);
}

} // namespace
