/*
 * Records analytics events in an SQLite file and holds them in memory while the file cannot take
 * them. Open prepares the connection and one insert statement; until it succeeds, Store discards
 * events. Both event calls write a trace line when tracing is on, then go through Store, which
 * inserts directly while nothing waits and otherwise queues behind pending_ to keep the order.
 * Flush writes the waiting events in one transaction, prompted by later events, by RetryPending or
 * by Close. ReadAll reads a queue file back over a connection of its own.
 */
#include "platform/services/AnalyticsService.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/OneLine.h"
#include "platform/core/World.h"
#include "platform/services/ServiceSettings.h"
#include "platform/storage/SaveSync.h"
#include "platform/storage/internal/SqliteDamage.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace {

// Runs on every open, hence IF NOT EXISTS. Inserts name neither id nor sent: SQLite assigns the
// id, which gives ReadAll its order, and sent starts at 0.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
    "kind TEXT NOT NULL, status TEXT, name TEXT NOT NULL, value REAL, score INTEGER, "
    "sent INTEGER NOT NULL DEFAULT 0)";

// `code` is overwritten by each call, so a chain joined with && stops with the code of the
// statement that failed.
bool Exec(sqlite3* db, const char* sql, int& code) {
    code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK;
}

// Opens the queue and proves it readable; on failure nothing stays open and `error` says why.
int TryOpen(const std::string& path, sqlite3*& db, std::string& error) {
    db = nullptr;
    // A queue this open makes holds nothing a crash could lose: making it need not wait for the disk.
    std::error_code missing;
    // Must be asked before the open, which creates the file.
    bool made = !std::filesystem::exists(path, missing);
    int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite reads the file lazily, so a successful open says nothing about its contents. The
    // header is checked here, and the final SELECT makes SQLite read the table before the queue is
    // accepted.
    if (code == SQLITE_OK && !made && HeaderIsForeign(path)) code = SQLITE_NOTADB;
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, static_cast<int>(AnalyticsService::kLockWait.count()));
        SaveSync::WatchCommits(db);
        // The level first: a new file is made in the old journal mode before it turns to WAL, and at
        // FULL that alone syncs five times; its journal is kept in memory. Events are written at
        // NORMAL.
        if (Exec(db, made ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL", code) &&
            (!made || Exec(db, "PRAGMA journal_mode=MEMORY", code)) &&
            Exec(db, "PRAGMA journal_mode=WAL", code) && Exec(db, kSchema, code) &&
            (!made || Exec(db, "PRAGMA synchronous=NORMAL", code)) &&
            Exec(db, "SELECT count(*) FROM events", code))
            return SQLITE_OK;
    }
    // The connection has no message for SQLITE_NOTADB when that code was set by hand above, so the
    // general text for the code is used.
    error = OneLine(db && code != SQLITE_NOTADB ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // Closing would checkpoint the log into the file: leave both as they were found.
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    db = nullptr;
    return code == SQLITE_OK ? SQLITE_ERROR : code;
}

// Binds one event to the insert and runs it.
bool StepInsert(sqlite3_stmt* insert, std::string_view at, const char* kind, const char* status,
                std::string_view name, std::optional<double> value, std::optional<long long> score) {
    // SQLite refuses to bind to a statement that is still part-way through a run.
    sqlite3_reset(insert);
    // A string_view need not end in a null, so its length is passed. SQLITE_TRANSIENT makes SQLite
    // copy the bytes; kind and status are not copied and must stay alive until the step below.
    sqlite3_bind_text(insert, 1, at.data(), static_cast<int>(at.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, kind, -1, SQLITE_STATIC);
    if (status)
        sqlite3_bind_text(insert, 3, status, -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(insert, 3);
    // An empty view may hold a null pointer, which SQLite would bind as NULL and the NOT NULL
    // column would reject.
    sqlite3_bind_text(insert, 4, name.empty() ? "" : name.data(), static_cast<int>(name.size()),
                      SQLITE_TRANSIENT);
    if (value)
        sqlite3_bind_double(insert, 5, *value);
    else
        sqlite3_bind_null(insert, 5);
    if (score)
        sqlite3_bind_int64(insert, 6, *score);
    else
        sqlite3_bind_null(insert, 6);
    bool done = sqlite3_step(insert) == SQLITE_DONE;
    // Leaves no insert active when Flush goes on to commit or roll back.
    sqlite3_reset(insert);
    return done;
}

// Renames the file to the first unused number: with .damaged-1 and .damaged-2 present it becomes
// .damaged-3. Returns an empty string when that rename fails.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    for (int n = 1;; ++n) {
        std::string target = path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        // The log and shared-memory files belong to the old database; left behind, they would sit
        // beside the new one under the names it uses.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
        }
        return ec ? std::string() : target;
    }
}

} // namespace

const char* ToString(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    // Reached only by a value outside the enum.
    return "start";
}

AnalyticsService& AnalyticsService::Shared() {
    static AnalyticsService service;
    return service;
}

AnalyticsService::~AnalyticsService() {
    Close();
}

// Closes any earlier queue first, which gives its waiting events a last try at their own file. On
// failure insert_ stays null, so later events are discarded without error.
bool AnalyticsService::Open(const std::string& dataDirectory) {
    Close();
    std::error_code ec;
    // A failure here is not reported on its own; the open below then fails and is logged.
    std::filesystem::create_directories(dataDirectory, ec);
    std::string path = dataDirectory + "/analytics.db";
    std::string error;
    int code = TryOpen(path, db_, error);
    // Only damage moves the file away. Other failures, such as a lock held too long, leave it in
    // place, since its events may still be readable later.
    if (code != SQLITE_OK && IsSqliteDamage(code)) {
        std::string moved = MoveAside(path);
        Log("analytics queue " + path + " was unreadable (" + error + ")" +
            (moved.empty() ? "" : "; moved to " + moved) + "; starting a new one");
        code = TryOpen(path, db_, error);
    }
    if (code != SQLITE_OK) {
        Log("cannot open the analytics queue " + path + " (" + error +
            "); it is left as it is, and this run's events are not queued");
        return false;
    }
    // Prepared once and reused for each event. The column order must match the bind numbers in
    // StepInsert, from at as 1 to score as 6.
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO events(at, kind, status, name, value, score) VALUES(?,?,?,?,?,?)", -1,
                           &insert_, nullptr) != SQLITE_OK) {
        Log("cannot use the analytics queue " + path + ": " + OneLine(sqlite3_errmsg(db_)));
        Close();
        return false;
    }
    path_ = path;
    return true;
}

// Can be called repeatedly or before Open. The statement is finalized before the connection
// closes, because SQLite does not fully close a connection that still has statements.
void AnalyticsService::Close() {
    if (!pending_.empty() && db_) {
        sqlite3_busy_timeout(db_, static_cast<int>(kClosingLockWait.count()));
        if (!Flush())
            Log("lost " + std::to_string(pending_.size()) + " analytics events: cannot queue them in " +
                path_ + " (" + OneLine(sqlite3_errmsg(db_)) + ")");
    }
    // Cleared even if the flush failed, so events never carry over into a queue opened later.
    pending_.clear();
    dropped_ = 0;
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    SaveSync::Close(db_);
    db_ = nullptr;
    path_.clear();
    initialized_ = false;
}

// Sets a flag and traces; storing events depends on Open, not on this call.
void AnalyticsService::Initialize() {
    initialized_ = true;
    if (World* w = World::TryCurrent(); w && w->trace().Enabled())
        w->trace()
            .Begin("analytics")
            .Str("type", "initialize")
            .Str("gameKey", ServiceSettings::Masked(ServiceSettings::Get().analyticsGameKey));
}

// Calls exactly one listener method before returning. The outcome comes from the environment; an
// unset, empty or unknown value counts as authorized.
void AnalyticsService::RequestTrackingAuthorization(TrackingAuthorizationListener& listener) {
    const char* env = std::getenv("RIMEWAY_TRACKING_AUTHORIZATION");
    std::string outcome = env && *env ? env : "authorized";
    if (World* w = World::TryCurrent(); w && w->trace().Enabled())
        w->trace().Begin("analytics").Str("type", "authorization").Str("outcome", outcome);
    if (outcome == "denied")
        listener.GameAnalyticsATTListenerDenied();
    else if (outcome == "restricted")
        listener.GameAnalyticsATTListenerRestricted();
    else if (outcome == "notdetermined")
        listener.GameAnalyticsATTListenerNotDetermined();
    else
        listener.GameAnalyticsATTListenerAuthorized();
}

void AnalyticsService::NewProgressionEvent(ProgressionStatus status, std::string_view name,
                                           std::optional<int> score) {
    if (World* w = World::TryCurrent(); w && w->trace().Enabled()) {
        auto line = w->trace().Begin("analytics");
        line.Str("type", "progression").Str("status", ToString(status)).Str("name", name);
        // A missing score is left out here and stored as NULL, which keeps it apart from a score
        // of 0.
        if (score) line.Int("score", *score);
    }
    Store("progression", ToString(status), name, std::nullopt,
          score ? std::optional<long long>(*score) : std::optional<long long>());
}

void AnalyticsService::NewDesignEvent(std::string_view name, float value) {
    if (World* w = World::TryCurrent(); w && w->trace().Enabled())
        w->trace().Begin("analytics").Str("type", "design").Str("name", name).Num("value", value);
    Store("design", nullptr, name, static_cast<double>(value), std::nullopt);
}

void AnalyticsService::Store(const char* kind, const char* status, std::string_view name,
                             std::optional<double> value, std::optional<long long> score) {
    if (!insert_) return;
    char at[Clock::kIsoSize];
    // The time is taken now, so an event that waits in memory keeps the moment it happened.
    Clock::UtcIso(at);
    if (pending_.empty() && StepInsert(insert_, at, kind, status, name, value, score)) return;
    // Only the first event to fail is logged and starts the retry clock; those after it join the
    // queue quietly.
    if (pending_.empty()) {
        Log("cannot queue analytics event " + std::string(name) + " in " + path_ + " now (" +
            OneLine(sqlite3_errmsg(db_)) +
            "); it and the events after it wait in memory and are tried again");
        lastTry_ = std::chrono::steady_clock::now();
    }
    // At the limit the oldest event gives way to the new one, and Flush reports how many did.
    if (pending_.size() == kMostWaiting) {
        pending_.pop_front();
        ++dropped_;
    }
    // The id stays 0 because the database assigns it. An empty status stands for none, and Insert
    // turns it back into NULL.
    pending_.push_back(Event{0, at, kind, status ? status : "", std::string(name), value, score});
    // A lone event has just failed, so trying again at once would gain nothing. Each later event
    // prompts a new attempt for the whole queue.
    if (pending_.size() > 1) Flush();
}

bool AnalyticsService::Insert(const Event& e) {
    return StepInsert(insert_, e.at, e.kind.c_str(), e.status.empty() ? nullptr : e.status.c_str(), e.name,
                      e.value, e.score);
}

// All or nothing: if the second of three inserts fails, the rollback removes the first and all
// three stay in pending_, so a retry neither loses nor doubles an event. Returns true when nothing
// waits.
bool AnalyticsService::Flush() {
    if (pending_.empty() || !insert_) return pending_.empty();
    // Set before the attempt, so a failed one also holds RetryPending back for a full interval.
    lastTry_ = std::chrono::steady_clock::now();
    int code = SQLITE_OK;
    // IMMEDIATE takes the write lock up front, so a locked database fails here and not half-way
    // through the inserts.
    if (!Exec(db_, "BEGIN IMMEDIATE", code)) return false;
    for (const Event& e : pending_)
        if (!Insert(e)) {
            Exec(db_, "ROLLBACK", code);
            return false;
        }
    if (!Exec(db_, "COMMIT", code)) {
        // A commit that fails can leave the transaction open, and the next BEGIN would then fail.
        Exec(db_, "ROLLBACK", code);
        return false;
    }
    Log("queued the " + std::to_string(pending_.size()) + " analytics events that waited in " + path_ +
        (dropped_ ? "; " + std::to_string(dropped_) + " older ones gave way" : std::string()));
    pending_.clear();
    dropped_ = 0;
    return true;
}

// Cheap to call often: it tries at most once per kRetryInterval and leaves the events waiting if
// that fails.
void AnalyticsService::RetryPending() {
    if (pending_.empty()) return;
    if (std::chrono::steady_clock::now() - lastTry_ < kRetryInterval) return;
    Flush();
}

// Appends to `out` in id order. If reading fails part-way it returns false, with the rows read so
// far still in `out`.
bool AnalyticsService::ReadAll(const std::string& databasePath, std::vector<Event>& out, std::string& error) {
    sqlite3* db = nullptr;
    if (!std::filesystem::exists(databasePath)) {
        error = databasePath + ": no analytics recorded yet";
        return false;
    }
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = databasePath + ": " + OneLine(sqlite3_errmsg(db));
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, at, kind, status, name, value, score FROM events ORDER BY id", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        error = databasePath + ": " + OneLine(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    auto text = [&](int col) {
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Event e;
        e.id = sqlite3_column_int64(stmt, 0);
        e.at = text(1);
        e.kind = text(2);
        e.status = text(3);
        e.name = text(4);
        // SQLite reads a NULL number as 0, so the type is checked to leave a missing value unset.
        if (sqlite3_column_type(stmt, 5) != SQLITE_NULL) e.value = sqlite3_column_double(stmt, 5);
        if (sqlite3_column_type(stmt, 6) != SQLITE_NULL) e.score = sqlite3_column_int64(stmt, 6);
        out.push_back(std::move(e));
    }
    // The loop also stops on an error; only SQLITE_DONE means the rows were read to the end. The
    // message is taken before the connection that holds it is closed.
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = databasePath + ": " + OneLine(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

} // namespace Engine
