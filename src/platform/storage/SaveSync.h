#pragma once

struct sqlite3;

namespace Engine {

// Where the data folder lasts. On the desktop its files are on disk as soon as they are written;
// in the browser the folder is memory over IndexedDB, and each committed write is copied out
// there, so a tab closed right after a win keeps the win.
class SaveSync {
public:
    // Copies the data folder out after every transaction `db` commits. Keeps SQLite's own
    // checkpoint of the write-ahead log, which this hook would otherwise replace.
    static void WatchCommits(sqlite3* db);
    // Copies the data folder out now (after a file is made, moved or closed outside a commit).
    static void Written();
    // Closes `db`. A short write-ahead log stays beside the file for the next open to read: every
    // commit is in it already, and moving it into the file would wait for the disk at every exit.
    // A longer one is moved as SQLite would, so no open has much of it to read.
    static void Close(sqlite3* db);
};

} // namespace Engine
