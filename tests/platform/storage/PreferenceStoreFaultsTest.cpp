// The store against what other tools, other processes and the disk do to its file.
#include "platform/storage/PreferenceStore.h"

#include "SqliteFaults.h"
#include "StorageTestSupport.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <thread>

using namespace Engine;
using namespace StorageTest;
namespace fs = std::filesystem;

namespace {

// A value another tool put in an int row (or a string where the game reads an int).
struct TypedCase {
    const char* name;
    const char* type;
    // Pasted unquoted into the INSERT, so the literal itself decides the storage class: '120' with
    // its quotes arrives as text, 12.75 as a real and x'00ff' as a blob. The value column declares
    // no type, so SQLite converts none of them.
    const char* value; // an SQL literal
    int read;          // GetInt with a default of -1
    int afterAdding5;
};

class WronglyTypedValue : public ::testing::TestWithParam<TypedCase> {};

TEST_P(WronglyTypedValue, ReadsAsTheNearestIntWithOneLogLineAndIsNotOverwrittenByTheRead) {
    const TypedCase& c = GetParam();
    TempDir dir;
    { PreferenceStore create(dir.str()); }
    // The table must exist before the raw INSERT, which is why a store was opened and closed on
    // the folder first.
    OtherConnection tool(dir.File("prefs.db"));
    tool.Exec(std::string("INSERT INTO prefs VALUES('Coin', '") + c.type + "', " + c.value + ")");
    // quote() shows the value as an SQL literal and typeof() its storage class, so a read that
    // quietly turned the text '120' into the integer 120 would change this string.
    const std::string before = tool.Value("SELECT quote(value) || typeof(value) FROM prefs");

    PreferenceStore store(dir.str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.GetInt("Coin", -1), c.read);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(log), 1) << log;
    EXPECT_NE(log.find("Coin"), std::string::npos) << log;
    EXPECT_EQ(tool.Value("SELECT quote(value) || typeof(value) FROM prefs"), before);

    // The change is applied to the same reading, and leaves a sound int behind.
    EXPECT_EQ(store.AddInt("Coin", 5), c.afterAdding5);
    // AddInt has replaced the odd row, so the same read now has nothing to report.
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.GetInt("Coin", -1), c.afterAdding5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The two columns run together: type 'int' followed by storage class 'integer'. The StringRow
    // case must end up here too, so the add rewrites the type as well as the value.
    EXPECT_EQ(tool.Value("SELECT type || typeof(value) FROM prefs"), "intinteger");
}

// Values past the range go to the nearest end: 4294967296 is 2^32, which a cut to 32 bits would
// read as 0, not INT_MAX. Adding 5 then starts from the clamped value, so BelowInt gives INT_MIN +
// 5 while BeyondInt stays at INT_MAX. 12.75 drops its fraction and gives 12 + 5 = 17. StringRow is
// the odd one: GetInt returns the caller's default of -1, but AddInt counts from 0 and gives 5,
// not 4.
INSTANTIATE_TEST_SUITE_P(Cases, WronglyTypedValue,
                         ::testing::Values(TypedCase{"Text", "int", "'many'", 0, 5},
                                           TypedCase{"NumberAsText", "int", "'120'", 120, 125},
                                           TypedCase{"Real", "int", "12.75", 12, 17},
                                           TypedCase{"BeyondInt", "int", "4294967296", INT_MAX, INT_MAX},
                                           TypedCase{"BelowInt", "int", "-4294967296", INT_MIN, INT_MIN + 5},
                                           TypedCase{"Infinite", "int", "9e999", INT_MAX, INT_MAX},
                                           TypedCase{"Blob", "int", "x'00ff'", 0, 5},
                                           TypedCase{"StringRow", "string", "'2147483648'", -1, 5}),
                         [](const ::testing::TestParamInfo<TypedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PreferenceStore, AnIndexOutsideItsRangeIsClampedWithOneLogLine) {
    PreferenceStore store;
    struct Case {
        int stored;
        int read;
        int logLines;
    };
    // Both ends belong to the range, so 0 and 3 pass without a log line, while -1 reads as 0 and 4
    // reads as 3 with one line each. SetInt accepts all six values, since the range is a matter
    // for the read.
    for (Case c : {Case{-1, 0, 1}, Case{INT_MIN, 0, 1}, Case{3, 3, 0}, Case{0, 0, 0}, Case{4, 3, 1},
                   Case{INT_MAX, 3, 1}}) {
        store.SetInt("RewardIndex", c.stored);
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.GetIntIn("RewardIndex", 0, 3), c.read) << c.stored;
        EXPECT_EQ(CountLines(testing::internal::GetCapturedStderr()), c.logLines) << c.stored;
    }
    // A missing key gives the fourth argument, not the low end of the range.
    EXPECT_EQ(store.GetIntIn("Missing", 0, 3, 2), 2);
}

TEST(PreferenceStore, AChangeIsAddedInTheFileAndStopsAtTheEndsOfInt) {
    TempDir dir;
    // The store is never handed this world, yet its writes land in the trace opened here.
    World world;
    std::string error;
    ASSERT_TRUE(world.trace().Open(dir.File("trace.jsonl"), error)) << error;
    PreferenceStore one(dir.str());
    // The two stores take turns on one key, so each sum has to start from what the other wrote: 40
    // + 2 is 42 only if the second store reads the file and not a copy of its own.
    PreferenceStore two(dir.str()); // a second game on the same data
    EXPECT_EQ(one.AddInt("Coin", 40), 40) << "a missing key counts from 0";
    EXPECT_EQ(two.AddInt("Coin", 2), 42);
    // 42 + INT_MAX does not fit, so the sum stops at INT_MAX instead of wrapping. The next add
    // counts down from that stored end.
    EXPECT_EQ(one.AddInt("Coin", INT_MAX), INT_MAX);
    EXPECT_EQ(two.AddInt("Coin", -5), INT_MAX - 5);
    one.SetInt("Coin", INT_MIN + 1);
    // INT_MIN + 1 - 9 would fall below the range, so it stops at INT_MIN.
    EXPECT_EQ(two.AddInt("Coin", -9), INT_MIN);
    one.SetString("Name", "Rime");
    EXPECT_EQ(two.AddInt("Name", 3), 3) << "a string counts from 0";
    world.trace().Close();
    std::string trace = ReadFile(dir.File("trace.jsonl"));
    // An add is traced with the resulting value and the amount: 42 after adding 2.
    EXPECT_NE(trace.find(R"("k":"prefs","key":"Coin","value":42,"add":2})"), std::string::npos) << trace;
}

// Holds the write lock of the store's file the way another process's long transaction would.
TEST(PreferenceStore, ALockedFileKeepsWritesInMemoryWithoutStallingAndStoresThemWhenFreed) {
    TempDir dir;
    World world;
    std::string error;
    ASSERT_TRUE(world.trace().Open(dir.File("trace.jsonl"), error)) << error;
    PreferenceStore store(dir.str());
    store.SetInt("Coin", 10);
    OtherConnection other(store.path());
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    // Reading the file stays possible because it is in WAL mode.
    other.Exec("BEGIN IMMEDIATE");

    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    // The first write to meet the lock is the one named in the log; the twelve after it must add
    // no lines.
    EXPECT_TRUE(store.SetInt("LastLevel", 3));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(store.AddInt("Coin", 1));
    EXPECT_TRUE(store.SetInt("Percent", 40));
    EXPECT_TRUE(store.DeleteKey("Skybox"));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string log = testing::internal::GetCapturedStderr();
    // Waiting two seconds a write, as a lock once made the game do, would take half a minute.
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(CountLines(log), 1) << log;
    EXPECT_NE(log.find("LastLevel"), std::string::npos) << log;

    // The game reads what it wrote; the file has none of it yet, and the trace shows no write.
    EXPECT_EQ(store.GetInt("Coin"), 20);
    EXPECT_EQ(store.GetInt("LastLevel"), 3);
    // Coin, LastLevel and Percent are listed. The delete of Skybox leaves no entry but still waits
    // as a write, which makes four pending keys, and the ten adds to Coin share one of them.
    EXPECT_EQ(store.List().size(), 3u);
    EXPECT_EQ(store.pendingWrites(), 4u) << "one write a key is enough";
    EXPECT_EQ(other.Value("SELECT value FROM prefs WHERE key = 'Coin'"), "10");
    store.RetryPending();
    EXPECT_EQ(store.pendingWrites(), 4u) << "the lock still holds";

    other.Exec("COMMIT");
    // Lets the retry interval pass so that the next RetryPending is due.
    std::this_thread::sleep_for(PreferenceStore::kRetryInterval);
    testing::internal::CaptureStderr();
    store.RetryPending();
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(store.pendingWrites(), 0u);
    PreferenceStore reader(dir.str());
    EXPECT_EQ(reader.GetInt("Coin"), 20);
    EXPECT_EQ(reader.GetInt("LastLevel"), 3);
    EXPECT_EQ(reader.GetInt("Percent"), 40);
    world.trace().Close();
    std::string trace = ReadFile(dir.File("trace.jsonl"));
    // The ten waiting adds reach the file as one write, traced as such: value 20, add 10. A plain
    // set, as for LastLevel, has no add field.
    EXPECT_NE(trace.find(R"("key":"Coin","value":20,"add":10})"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("key":"LastLevel","value":3})"), std::string::npos) << trace;
}

// Another game holding the whole file for a moment as the store opens (a checkpoint, or the
// recovery of a log a killed game left) must not send this run's progress to memory.
TEST(PreferenceStore, OpeningWaitsForAFileAnotherGameHoldsForAMoment) {
    TempDir dir;
    { PreferenceStore create(dir.str()); }
    auto other = std::make_unique<OtherConnection>(dir.File("prefs.db"));
    // In this mode SQLite keeps the file lock after a COMMIT, so the thread below also has to
    // destroy the connection, which is why it sits in a unique_ptr.
    other->Exec("PRAGMA locking_mode=EXCLUSIVE");
    other->Exec("BEGIN EXCLUSIVE");
    other->Exec("INSERT INTO prefs VALUES('Coin', 'int', 5)");
    // From here until the join only this thread touches the other connection, while the
    // constructor below runs into its lock.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->Exec("COMMIT");
        other.reset();
    });

    testing::internal::CaptureStderr();
    PreferenceStore store(dir.str());
    std::string log = testing::internal::GetCapturedStderr();
    release.join();
    EXPECT_EQ(log, "");
    EXPECT_EQ(store.path(), dir.File("prefs.db"));
    // 5 + 2: the row the other connection committed is counted, so the store really opened the
    // file it waited for.
    EXPECT_EQ(store.AddInt("Coin", 2), 7);
    EXPECT_EQ(PreferenceStore(dir.str()).GetInt("Coin"), 7);
}

TEST(PreferenceStore, WritesStillWaitingWhenTheStoreClosesAreStoredThen) {
    TempDir dir;
    {
        PreferenceStore store(dir.str());
        OtherConnection other(store.path());
        other.Exec("BEGIN IMMEDIATE");
        testing::internal::CaptureStderr();
        store.AddInt("Coin", 7);
        // Frees the lock without storing anything. Nothing retries before the block ends, so the 7
        // can reach the file only as the store closes.
        other.Exec("ROLLBACK");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.pendingWrites(), 1u);
    }
    EXPECT_EQ(PreferenceStore(dir.str()).GetInt("Coin"), 7);
}

TEST(PreferenceStore, AFullDiskLeavesAHealthyFileWhereItIsAndWritesWaitForSpace) {
    TempDir dir;
    { PreferenceStore(dir.str()).SetInt("Coin", 30); }
    const std::string bytes = ReadFile(dir.File("prefs.db"));
    FullDisk disk;
    disk.SetFull(true);
    testing::internal::CaptureStderr();
    { PreferenceStore opened(dir.str()); }
    std::string log = testing::internal::GetCapturedStderr();
    // A write that fails for lack of space must not be taken for damage, or the player's intact
    // file would be moved away.
    EXPECT_FALSE(fs::exists(dir.File("prefs.db.damaged-1"))) << log;
    EXPECT_EQ(ReadFile(dir.File("prefs.db")), bytes);
    EXPECT_EQ(CountLines(log), 1) << log;

    // Full while the game runs: the write waits, and lands once there is room.
    disk.SetFull(false);
    PreferenceStore store(dir.str());
    ASSERT_TRUE(store.persistent());
    disk.SetFull(true);
    testing::internal::CaptureStderr();
    // The caller gets 30 + 12 at once, although the file still holds 30.
    EXPECT_EQ(store.AddInt("Coin", 12), 42);
    EXPECT_EQ(store.pendingWrites(), 1u);
    // False as long as something still waits. FlushPending needs no pause before the next try,
    // unlike the RetryPending above.
    EXPECT_FALSE(store.FlushPending());
    disk.SetFull(false);
    EXPECT_TRUE(store.FlushPending());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PreferenceStore(dir.str()).GetInt("Coin"), 42);
    EXPECT_FALSE(fs::exists(dir.File("prefs.db.damaged-1")));
}

} // namespace
