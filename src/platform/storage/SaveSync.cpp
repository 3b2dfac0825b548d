#include "platform/storage/SaveSync.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

namespace {

// SQLite's own threshold for moving the log back into the database file.
constexpr int kCheckpointPages = 1000;
// The longest log a close leaves for the next open to read (64 pages of 4 KiB).
constexpr std::uintmax_t kLeftLogBytes = 64 * 4096;

int OnCommit(void*, sqlite3* db, const char* name, int pages) {
    if (pages >= kCheckpointPages)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    SaveSync::Written();
    return SQLITE_OK;
}

} // namespace

void SaveSync::WatchCommits(sqlite3* db) {
    sqlite3_wal_hook(db, OnCommit, nullptr);
}

void SaveSync::Written() {
#ifdef __EMSCRIPTEN__
    // The page's copier (page.js) runs one copy at a time and another after it when asked meanwhile.
    EM_ASM({
        if (Module.saveDataFolder) Module.saveDataFolder();
    });
#endif
}

void SaveSync::Close(sqlite3* db) {
    if (!db) return;
    const char* file = sqlite3_db_filename(db, "main");
    std::error_code ec;
    std::uintmax_t log = file && *file ? std::filesystem::file_size(std::string(file) + "-wal", ec) : 0;
    if (!ec && log <= kLeftLogBytes) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

} // namespace Engine
