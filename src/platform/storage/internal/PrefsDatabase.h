#pragma once

#include "platform/storage/internal/PrefsWrite.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::internal {

// One row as the file holds it. `number` is the value read as an int: clamped to 32 bits, a real
// cut to its whole part, a text by its leading number (0 when it has none).
struct PrefsRow {
    PrefsType type = PrefsType::Int;
    int number = 0;
    std::string text;         // the value of a string row, when asked for
    bool exact = true;        // an int row whose value is a 32-bit integer
    const char* storage = ""; // how SQLite keeps the value: "integer", "real", "text", "blob"
};

struct PrefsListRow {
    std::string key;
    PrefsRow row;
};

// The SQLite side of the preference store: the connection, its statements and the file checks.
class PrefsDatabase {
public:
    enum class ReadResult { Found, Missing, Failed };

    PrefsDatabase() = default;
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;
    ~PrefsDatabase() { Close(); }

    // Opens `location` (":memory:" for a store in memory) and readies the statements. On failure
    // nothing stays open, and `damaged` says whether the file's contents are at fault (as against
    // the disk, the folder or a lock). Opening waits up to `lockWait` milliseconds for a lock
    // another game on the folder holds.
    bool Connect(const std::string& location, std::string& error, bool& damaged, int lockWait);
    void Close();
    [[nodiscard]] bool open() const { return db_ != nullptr; }
    void SetLockWait(int milliseconds);

    ReadResult Read(std::string_view key, PrefsRow& row, bool withText) const;
    bool List(std::vector<PrefsListRow>& rows) const;

    // One write as a statement of its own; `total` is what an AddInt left.
    bool Execute(const PrefsWriteView& write, int& total);
    bool Begin();
    bool Commit();
    void Rollback();
    [[nodiscard]] std::string LastError() const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* add_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

// Renames the file and its -wal and -shm to the first free <path>.damaged-<n>; "" on failure.
std::string MoveAside(const std::string& path);

} // namespace Engine::internal
