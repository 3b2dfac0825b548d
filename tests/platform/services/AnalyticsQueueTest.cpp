// The analytics queue against another process's lock and a full disk.
#include "platform/services/AnalyticsService.h"

#include "../storage/SqliteFaults.h"
#include "../storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace Engine;

namespace {

std::vector<std::string> QueuedNames(const std::string& path) {
    std::vector<AnalyticsService::Event> events;
    std::string error;
    EXPECT_TRUE(AnalyticsService::ReadAll(path, events, error)) << error;
    std::vector<std::string> names;
    for (const AnalyticsService::Event& e : events)
        names.push_back(e.name);
    return names;
}

TEST(AnalyticsQueue, ALockedQueueKeepsEventsInMemoryWithoutStallingAndQueuesThemInOrderWhenFreed) {
    StorageTest::TempDir dir;
    const std::string path = dir.File("analytics.db");
    AnalyticsService analytics;
    ASSERT_TRUE(analytics.Open(dir.str()));
    analytics.NewDesignEvent("Attempt Level001", 1);
    StorageTest::OtherConnection uploader(path);
    // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so until
    // the COMMIT below the service cannot insert into this file.
    uploader.Exec("BEGIN IMMEDIATE");

    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    analytics.NewProgressionEvent(ProgressionStatus::Complete, "Level001", 30);
    for (int i = 0; i < 9; ++i)
        analytics.NewDesignEvent("Level_Time001", static_cast<float>(i));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ten events meet the lock but only one line may be logged, so the failures after the first
    // have to stay quiet.
    EXPECT_EQ(StorageTest::CountLines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_LT(seconds, 2.0) << "ten events once waited two seconds each";
    // One progression event and nine design events make ten; the event sent before the lock is
    // already in the file and is not counted.
    EXPECT_EQ(analytics.pendingEvents(), 10u);
    analytics.RetryPending();
    EXPECT_EQ(analytics.pendingEvents(), 10u) << "the lock still holds";

    uploader.Exec("COMMIT");
    // Waiting out the whole interval makes the next retry due, however recently the last attempt
    // failed.
    std::this_thread::sleep_for(AnalyticsService::kRetryInterval);
    testing::internal::CaptureStderr();
    analytics.RetryPending();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(analytics.pendingEvents(), 0u);
    std::vector<std::string> names = QueuedNames(path);
    // One event from before the lock plus the ten held back. Index 0 is the early one, index 1 the
    // progression event and index 10 the last of the nine design events, so a changed order shows
    // up here.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[1], "Level001");
    EXPECT_EQ(names[10], "Level_Time001");
}

TEST(AnalyticsQueue, AFullDiskLeavesAHealthyQueueWhereItIsWithOneLogLine) {
    StorageTest::TempDir dir;
    const std::string path = dir.File("analytics.db");
    {
        AnalyticsService analytics;
        ASSERT_TRUE(analytics.Open(dir.str()));
        analytics.NewDesignEvent("Attempt Level001", 1);
    }
    const std::string bytes = StorageTest::ReadFile(path);
    {
        // Declared before the service, so it is destroyed after it: the service also shuts down
        // while the disk is full.
        StorageTest::FullDisk disk;
        disk.SetFull(true);
        AnalyticsService analytics;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(analytics.Open(dir.str()));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(StorageTest::CountLines(log), 1) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        analytics.NewDesignEvent("Attempt Level001", 2);
    }
    // A failed write must not be taken for damage, which would move the file aside under this
    // name.
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
    EXPECT_EQ(StorageTest::ReadFile(path), bytes);
    // Both events carry the same name, so it is the length of the list, one, that shows the second
    // never reached the file.
    EXPECT_EQ(QueuedNames(path), std::vector<std::string>{"Attempt Level001"});
}

} // namespace
