#include "platform/storage/SaveSync.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

namespace {

// SQLite's own threshold for moving the log back into the database file.
constexpr int kCheckpointPages = 1000;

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

} // namespace Engine
