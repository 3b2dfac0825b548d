#include "platform/storage/PreferenceStore.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Engine;
using namespace StorageTest;

namespace {

// Watching the commits takes over SQLite's own hook, which is what moves the write-ahead log back
// into the database: without it the log would grow by every write for as long as the game runs.
TEST(SaveSync, TheLogIsStillCheckpointedWhileCommitsAreWatched) {
    TempDir dir;
    constexpr int kWrites = 3000;
    {
        PreferenceStore store(dir.str());
        ASSERT_TRUE(store.persistent());
        for (int i = 0; i < kWrites; ++i)
            ASSERT_TRUE(store.SetInt("Coin", i));
        // A page at least per commit: unchecked, the log would pass 3000 pages.
        auto log = std::filesystem::file_size(dir.File("prefs.db-wal"));
        EXPECT_LT(log, 1100u * 4200u);
    }
    PreferenceStore reopened(dir.str());
    EXPECT_EQ(reopened.GetInt("Coin", -1), kWrites - 1);
}

} // namespace
