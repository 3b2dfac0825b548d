#include "platform/storage/internal/PrefsDatabase.h"

#include "platform/core/OneLine.h"
#include "platform/storage/SaveSync.h"
#include "platform/storage/internal/SqliteDamage.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>

namespace Engine::internal {

namespace {

constexpr const char* kMemory = ":memory:";

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                                "type TEXT NOT NULL CHECK (type IN ('int','string')), value NOT NULL)";

// Any stored value read as a 32-bit int the way SQLite converts it, clamped instead of wrapped.
#define RIMEWAY_AS_INT(x) "CAST(max(-2147483648.0, min(2147483647.0, CAST(" x " AS REAL))) AS INTEGER)"

constexpr const char* kSelect =
    "SELECT type, value, typeof(value), " RIMEWAY_AS_INT("value") " FROM prefs WHERE key = ?1";
constexpr const char* kList =
    "SELECT key, type, value, typeof(value), " RIMEWAY_AS_INT("value") " FROM prefs ORDER BY key";
// The change is applied in the file, so two games on one folder add up instead of each writing
// its own total; a row of the other type counts from 0.
constexpr const char* kAdd =
    "INSERT INTO prefs(key, type, value) VALUES(?1, 'int', ?2) "
    "ON CONFLICT(key) DO UPDATE SET type = 'int', value = " RIMEWAY_AS_INT(
        "(CASE WHEN type = 'int' THEN " RIMEWAY_AS_INT("value") " ELSE 0 END) + ?2") " "
                                                                                     "RETURNING value";
#undef RIMEWAY_AS_INT

// A cached statement, returned to its reset and unbound state when the call is done with it, so a
// bound key never outlives the caller's string.
class Bound {
public:
    explicit Bound(sqlite3_stmt* statement) : statement_(statement) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    ~Bound() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Bound& Text(int index, std::string_view text) {
        // An empty view may have no data pointer, which SQLite would bind as NULL.
        const char* data = text.empty() ? "" : text.data();
        sqlite3_bind_text(statement_, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
        return *this;
    }
    Bound& Int(int index, int value) {
        sqlite3_bind_int(statement_, index, value);
        return *this;
    }
    int Step() { return sqlite3_step(statement_); }

private:
    sqlite3_stmt* statement_;
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

bool ColumnIs(sqlite3_stmt* statement, int column, const char* text) {
    const unsigned char* value = sqlite3_column_text(statement, column);
    return value && std::strcmp(reinterpret_cast<const char*>(value), text) == 0;
}

const char* StorageOf(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return "integer";
    case SQLITE_FLOAT:
        return "real";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "blob";
    default:
        return "null";
    }
}

// Reads the columns type, value, typeof(value), value as an int that start at `first`.
void ReadRow(sqlite3_stmt* statement, int first, PrefsRow& row, bool withText) {
    row.type = ColumnIs(statement, first, "int") ? PrefsType::Int : PrefsType::String;
    row.storage = StorageOf(statement, first + 1);
    row.number = sqlite3_column_int(statement, first + 3);
    sqlite3_int64 raw = sqlite3_column_int64(statement, first + 1);
    row.exact = row.type == PrefsType::Int && sqlite3_column_type(statement, first + 1) == SQLITE_INTEGER &&
                raw >= std::numeric_limits<int>::min() && raw <= std::numeric_limits<int>::max();
    if (withText && row.type == PrefsType::String) row.text = ColumnText(statement, first + 1);
}

// Runs a statement of `sql` and gives its first column of its first row ("" when there is none).
int Query(sqlite3* db, const char* sql, std::string& firstValue) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        firstValue = rc == SQLITE_ROW ? ColumnText(statement, 0) : std::string();
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(statement);
    return rc;
}

// An existing table is ours only with exactly our columns; anything else is someone else's file.
bool HasOurColumns(sqlite3* db) {
    struct Column {
        const char* name;
        const char* type;
        int primaryKey;
    };
    constexpr Column kColumns[] = {{"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    std::size_t count = 0;
    bool same = true;
    while (same && sqlite3_step(statement) == SQLITE_ROW) {
        if (count == std::size(kColumns)) {
            same = false;
            break;
        }
        const Column& want = kColumns[count++];
        same = ColumnText(statement, 1) == want.name && ColumnText(statement, 2) == want.type &&
               sqlite3_column_int(statement, 3) == 1 && sqlite3_column_int(statement, 5) == want.primaryKey;
    }
    sqlite3_finalize(statement);
    return same && count == std::size(kColumns);
}

} // namespace

std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    for (int n = 1;; ++n) {
        std::string target = path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(path, target, ec);
        if (ec) return {};
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
        }
        return target;
    }
}

bool PrefsDatabase::Connect(const std::string& location, std::string& error, bool& damaged, int lockWait) {
    Close();
    damaged = false;
    bool memory = location == kMemory;
    std::error_code ec;
    if (!memory && std::filesystem::exists(location, ec) && !std::filesystem::is_regular_file(location, ec)) {
        error = "not a regular file";
        damaged = true;
        return false;
    }
    // A file this open makes holds nothing a crash could lose: making it need not wait for the disk.
    bool made = !memory && !std::filesystem::exists(location, ec);
    int rc = sqlite3_open_v2(location.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, std::string message) {
        error = OneLine(message);
        damaged = IsSqliteDamage(code);
        // Closing would checkpoint the log into the file and delete it: leave both as they were found.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    if (!memory && !made && HeaderIsForeign(location))
        return fail(SQLITE_NOTADB, sqlite3_errstr(SQLITE_NOTADB));
    sqlite3_extended_result_codes(db_, 1);
    // Before the first query: a game that finds the file locked for a moment would otherwise keep
    // its whole run in memory.
    sqlite3_busy_timeout(db_, lockWait);
    SaveSync::WatchCommits(db_);

    std::string value;
    if (!memory) {
        // WAL mode is kept in the file; synchronous is not, and NORMAL is what keeps writes cheap.
        // It comes first: a new file is made in the old journal mode before it turns to WAL.
        if ((rc = Query(db_, made ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL", value)) !=
            SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
        // A new file turns to WAL through a journal kept in memory: one file fewer to make and delete.
        if (made && (rc = Query(db_, "PRAGMA journal_mode=MEMORY", value)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
        if ((rc = Query(db_, "PRAGMA journal_mode=WAL", value)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
        if (value != "wal") return fail(SQLITE_READONLY, "cannot use write-ahead logging here");
        // The full check, not the quick one: it also finds an index that disagrees with its table,
        // which would hide a listed key from every read. The file is a few pages.
        if ((rc = Query(db_, "PRAGMA integrity_check", value)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
        if (value != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + value);
        if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    }
    if ((rc = Query(db_, kSchema, value)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (made && (rc = Query(db_, "PRAGMA synchronous=NORMAL", value)) != SQLITE_OK)
        return fail(rc, sqlite3_errmsg(db_));
    if (!HasOurColumns(db_)) return fail(SQLITE_FORMAT, "the prefs table has other columns");

    struct Prepared {
        sqlite3_stmt*& statement;
        const char* sql;
    };
    const Prepared statements[] = {
        {select_, kSelect},
        {upsert_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {add_, kAdd},
        {delete_, "DELETE FROM prefs WHERE key = ?1"},
        {deleteAll_, "DELETE FROM prefs"},
        {list_, kList},
        {begin_, "BEGIN IMMEDIATE"},
        {commit_, "COMMIT"},
        {rollback_, "ROLLBACK"},
    };
    for (const Prepared& p : statements)
        if ((rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, &p.statement, nullptr)) !=
            SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
    return true;
}

void PrefsDatabase::Close() {
    for (sqlite3_stmt** statement :
         {&select_, &upsert_, &add_, &delete_, &deleteAll_, &list_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    bool wasOpen = db_ != nullptr;
    // Closing may move the log into the database file: that file changed too.
    SaveSync::Close(db_);
    db_ = nullptr;
    if (wasOpen) SaveSync::Written();
}

void PrefsDatabase::SetLockWait(int milliseconds) {
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

PrefsDatabase::ReadResult PrefsDatabase::Read(std::string_view key, PrefsRow& row, bool withText) const {
    if (!select_) return ReadResult::Missing;
    Bound bound(select_);
    int rc = bound.Text(1, key).Step();
    if (rc == SQLITE_DONE) return ReadResult::Missing;
    if (rc != SQLITE_ROW) return ReadResult::Failed;
    ReadRow(select_, 0, row, withText);
    return ReadResult::Found;
}

bool PrefsDatabase::List(std::vector<PrefsListRow>& rows) const {
    if (!list_) return true;
    Bound bound(list_);
    int rc;
    while ((rc = bound.Step()) == SQLITE_ROW) {
        PrefsListRow& entry = rows.emplace_back();
        entry.key = ColumnText(list_, 0);
        ReadRow(list_, 1, entry.row, true);
    }
    return rc == SQLITE_DONE;
}

bool PrefsDatabase::Execute(const PrefsWriteView& write, int& total) {
    switch (write.kind) {
    case PrefsWriteKind::SetInt: {
        Bound bound(upsert_);
        total = write.number;
        return bound.Text(1, write.key).Text(2, "int").Int(3, write.number).Step() == SQLITE_DONE;
    }
    case PrefsWriteKind::SetString: {
        Bound bound(upsert_);
        return bound.Text(1, write.key).Text(2, "string").Text(3, write.text).Step() == SQLITE_DONE;
    }
    case PrefsWriteKind::AddInt: {
        Bound bound(add_);
        if (bound.Text(1, write.key).Int(2, write.number).Step() != SQLITE_ROW) return false;
        total = sqlite3_column_int(add_, 0);
        return sqlite3_step(add_) == SQLITE_DONE;
    }
    case PrefsWriteKind::Delete: {
        Bound bound(delete_);
        return bound.Text(1, write.key).Step() == SQLITE_DONE;
    }
    case PrefsWriteKind::DeleteAll: {
        Bound bound(deleteAll_);
        return bound.Step() == SQLITE_DONE;
    }
    }
    return false;
}

bool PrefsDatabase::Begin() {
    Bound bound(begin_);
    return bound.Step() == SQLITE_DONE;
}

bool PrefsDatabase::Commit() {
    Bound bound(commit_);
    return bound.Step() == SQLITE_DONE;
}

void PrefsDatabase::Rollback() {
    if (sqlite3_get_autocommit(db_)) return;
    Bound bound(rollback_);
    bound.Step();
}

std::string PrefsDatabase::LastError() const {
    return OneLine(db_ ? sqlite3_errmsg(db_) : "no database");
}

} // namespace Engine::internal
