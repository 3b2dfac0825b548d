#include "platform/storage/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/SaveSync.h"

#include <sqlite3.h>

#include <filesystem>
#include <iterator>
#include <limits>

namespace Engine {

namespace {

constexpr const char* kMemory = ":memory:";

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                                "type TEXT NOT NULL CHECK (type IN ('int','string')), value NOT NULL)";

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

bool IsDamage(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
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

// Renames the file and its -wal and -shm to the first free prefs.db.damaged-<n>; "" on failure.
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

// Reads the type and value columns that start at `typeColumn`.
PreferenceStore::Entry ReadEntry(sqlite3_stmt* statement, std::string key, int typeColumn) {
    PreferenceStore::Entry entry;
    entry.key = std::move(key);
    if (ColumnText(statement, typeColumn) == "int") {
        entry.type = PreferenceStore::Type::Int;
        entry.intValue = sqlite3_column_int(statement, typeColumn + 1);
    } else {
        entry.type = PreferenceStore::Type::String;
        entry.stringValue = ColumnText(statement, typeColumn + 1);
    }
    return entry;
}

Trace* ActiveTrace() {
    World* world = World::TryCurrent();
    return world && world->trace().Enabled() ? &world->trace() : nullptr;
}

} // namespace

const char* ToString(PreferenceStore::Type type) {
    return type == PreferenceStore::Type::Int ? "int" : "string";
}

PreferenceStore::PreferenceStore() {
    AttachMemory();
}

PreferenceStore::PreferenceStore(const std::string& dataDirectory) {
    Attach(dataDirectory);
}

PreferenceStore::~PreferenceStore() {
    Close();
}

PreferenceStore& PreferenceStore::Open(const std::string& dataDirectory) {
    PreferenceStore& shared = Shared();
    shared.Attach(dataDirectory);
    return shared;
}

PreferenceStore& PreferenceStore::Shared() {
    static PreferenceStore shared;
    return shared;
}

void PreferenceStore::CloseShared() {
    Shared().AttachMemory();
}

void PreferenceStore::Attach(const std::string& dataDirectory) {
    Close();
    std::string error;
    if (!DataDirectory::Create(dataDirectory, error)) {
        Log(error + "; preferences are kept in memory for this run");
        AttachMemory();
        return;
    }
    std::string path = dataDirectory + "/prefs.db";
    bool damaged = false;
    if (Connect(path, error, damaged)) {
        path_ = path;
        return;
    }
    std::error_code ec;
    if (damaged && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        if (std::string moved = MoveAside(path); !moved.empty()) {
            Log("preferences file " + path + " was unreadable (" + error + "); moved to " + moved +
                "; starting from defaults");
            if (Connect(path, error, damaged)) {
                path_ = path;
                return;
            }
        }
    }
    Log("cannot open preferences file " + path + " (" + error +
        "); preferences are kept in memory for this run");
    AttachMemory();
}

void PreferenceStore::AttachMemory() {
    Close();
    std::string error;
    bool damaged = false;
    // Only an out-of-memory process fails here; every call then reads defaults and writes nothing.
    if (!Connect(kMemory, error, damaged)) Log("cannot create the in-memory preference store: " + error);
}

bool PreferenceStore::Connect(const std::string& location, std::string& error, bool& damaged) {
    damaged = false;
    bool memory = location == kMemory;
    std::error_code ec;
    if (!memory && std::filesystem::exists(location, ec) && !std::filesystem::is_regular_file(location, ec)) {
        error = "not a regular file";
        damaged = true;
        return false;
    }
    int rc = sqlite3_open_v2(location.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, std::string message) {
        error = std::move(message);
        damaged = IsDamage(code);
        // Closing would checkpoint the log into the file and delete it: leave both as they were found.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // Another process (the prefs command, a second game) may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 2000);
    SaveSync::WatchCommits(db_);

    std::string value;
    if (!memory) {
        // WAL mode is kept in the file; synchronous is not, and NORMAL is what keeps writes cheap.
        // It comes first: a new file is made in the old journal mode before it turns to WAL.
        if ((rc = Query(db_, "PRAGMA synchronous=NORMAL", value)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
        if ((rc = Query(db_, "PRAGMA journal_mode=WAL", value)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
        if (value != "wal") return fail(SQLITE_READONLY, "cannot use write-ahead logging here");
        if ((rc = Query(db_, "PRAGMA quick_check", value)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
        if (value != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + value);
        if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    }
    if ((rc = Query(db_, kSchema, value)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (!HasOurColumns(db_)) return fail(SQLITE_FORMAT, "the prefs table has other columns");

    struct Prepared {
        sqlite3_stmt*& statement;
        const char* sql;
    };
    const Prepared statements[] = {
        {select_, "SELECT type, value FROM prefs WHERE key = ?1"},
        {upsert_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {delete_, "DELETE FROM prefs WHERE key = ?1"},
        {deleteAll_, "DELETE FROM prefs"},
        {list_, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const Prepared& p : statements)
        if ((rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, &p.statement, nullptr)) !=
            SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));
    return true;
}

void PreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_, &deleteAll_, &list_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    bool wasOpen = db_ != nullptr;
    // Closing moves the log into the database file: that file changed too.
    sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
    if (wasOpen) SaveSync::Written();
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    if (!select_) return defaultValue;
    Bound bound(select_);
    if (bound.Text(1, key).Step() != SQLITE_ROW) return defaultValue;
    if (ColumnText(select_, 0) != "int" || sqlite3_column_type(select_, 1) != SQLITE_INTEGER)
        return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(select_, 1);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    if (!select_) return std::string(defaultValue);
    Bound bound(select_);
    if (bound.Text(1, key).Step() != SQLITE_ROW || ColumnText(select_, 0) != "string")
        return std::string(defaultValue);
    return ColumnText(select_, 1);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    if (!select_) return false;
    Bound bound(select_);
    return bound.Text(1, key).Step() == SQLITE_ROW;
}

std::optional<PreferenceStore::Entry> PreferenceStore::Find(std::string_view key) const {
    if (!select_) return std::nullopt;
    Bound bound(select_);
    if (bound.Text(1, key).Step() != SQLITE_ROW) return std::nullopt;
    return ReadEntry(select_, std::string(key), 0);
}

std::vector<PreferenceStore::Entry> PreferenceStore::List() const {
    std::vector<Entry> entries;
    if (!list_) return entries;
    Bound bound(list_);
    while (bound.Step() == SQLITE_ROW)
        entries.push_back(ReadEntry(list_, ColumnText(list_, 0), 1));
    return entries;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    if (!upsert_) return false;
    {
        Bound bound(upsert_);
        bound.Text(1, key).Text(2, "int").Int(3, value);
        if (!Write(upsert_, key)) return false;
    }
    if (Trace* trace = ActiveTrace()) trace->Begin("prefs").Str("key", key).Int("value", value);
    return true;
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!upsert_) return false;
    {
        Bound bound(upsert_);
        bound.Text(1, key).Text(2, "string").Text(3, value);
        if (!Write(upsert_, key)) return false;
    }
    if (Trace* trace = ActiveTrace()) trace->Begin("prefs").Str("key", key).Str("value", value);
    return true;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    if (!delete_) return false;
    {
        Bound bound(delete_);
        bound.Text(1, key);
        if (!Write(delete_, key)) return false;
    }
    // The trace writes a number that is not finite as null.
    if (Trace* trace = ActiveTrace())
        trace->Begin("prefs").Str("key", key).Num("value", std::numeric_limits<double>::quiet_NaN());
    return true;
}

bool PreferenceStore::DeleteAll() {
    if (!deleteAll_) return false;
    {
        Bound bound(deleteAll_);
        if (!Write(deleteAll_, std::nullopt)) return false;
    }
    if (Trace* trace = ActiveTrace()) trace->Begin("prefs").Bool("reset", true);
    return true;
}

bool PreferenceStore::Write(sqlite3_stmt* statement, std::optional<std::string_view> key) {
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    std::string what = key ? "preference " + std::string(*key) : std::string("the reset");
    Log("cannot store " + what + " in " + (persistent() ? path_ : std::string("memory")) + ": " +
        sqlite3_errmsg(db_));
    return false;
}

} // namespace Engine
