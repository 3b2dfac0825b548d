#include "platform/services/AnalyticsService.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/ServiceSettings.h"
#include "platform/storage/SaveSync.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
    "kind TEXT NOT NULL, status TEXT, name TEXT NOT NULL, value REAL, score INTEGER, "
    "sent INTEGER NOT NULL DEFAULT 0)";

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opens the queue and proves it readable; false leaves nothing open.
bool TryOpen(const std::string& path, sqlite3*& db) {
    db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    SaveSync::WatchCommits(db);
    // NORMAL first: a new file is made in the old journal mode before it turns to WAL, and at FULL
    // that alone syncs five times.
    bool ok = Exec(db, "PRAGMA synchronous=NORMAL") && Exec(db, "PRAGMA journal_mode=WAL") &&
              Exec(db, kSchema) && Exec(db, "SELECT count(*) FROM events");
    if (!ok) {
        sqlite3_close(db);
        db = nullptr;
    }
    return ok;
}

std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    for (int n = 1;; ++n) {
        std::string target = path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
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
    return "start";
}

AnalyticsService& AnalyticsService::Shared() {
    static AnalyticsService service;
    return service;
}

AnalyticsService::~AnalyticsService() {
    Close();
}

bool AnalyticsService::Open(const std::string& dataDirectory) {
    Close();
    std::error_code ec;
    std::filesystem::create_directories(dataDirectory, ec);
    std::string path = dataDirectory + "/analytics.db";
    if (!TryOpen(path, db_)) {
        std::string moved = MoveAside(path);
        Log("analytics queue " + path + " was unreadable" + (moved.empty() ? "" : "; moved to " + moved) +
            "; starting a new one");
        if (!TryOpen(path, db_)) return false;
    }
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO events(at, kind, status, name, value, score) VALUES(?,?,?,?,?,?)", -1,
                           &insert_, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    return true;
}

void AnalyticsService::Close() {
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    initialized_ = false;
}

void AnalyticsService::Initialize() {
    initialized_ = true;
    if (World* w = World::TryCurrent(); w && w->trace().Enabled())
        w->trace()
            .Begin("analytics")
            .Str("type", "initialize")
            .Str("gameKey", ServiceSettings::Masked(ServiceSettings::Get().analyticsGameKey));
}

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
    Clock::UtcIso(at);
    sqlite3_reset(insert_);
    sqlite3_bind_text(insert_, 1, at, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, kind, -1, SQLITE_STATIC);
    if (status)
        sqlite3_bind_text(insert_, 3, status, -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(insert_, 3);
    sqlite3_bind_text(insert_, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (value)
        sqlite3_bind_double(insert_, 5, *value);
    else
        sqlite3_bind_null(insert_, 5);
    if (score)
        sqlite3_bind_int64(insert_, 6, *score);
    else
        sqlite3_bind_null(insert_, 6);
    if (sqlite3_step(insert_) != SQLITE_DONE)
        Log(std::string("analytics queue write failed: ") + sqlite3_errmsg(db_));
    sqlite3_reset(insert_);
}

bool AnalyticsService::ReadAll(const std::string& databasePath, std::vector<Event>& out, std::string& error) {
    sqlite3* db = nullptr;
    if (!std::filesystem::exists(databasePath)) {
        error = databasePath + ": no analytics recorded yet";
        return false;
    }
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = databasePath + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, at, kind, status, name, value, score FROM events ORDER BY id", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        error = databasePath + ": " + sqlite3_errmsg(db);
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
        if (sqlite3_column_type(stmt, 5) != SQLITE_NULL) e.value = sqlite3_column_double(stmt, 5);
        if (sqlite3_column_type(stmt, 6) != SQLITE_NULL) e.score = sqlite3_column_int64(stmt, 6);
        out.push_back(std::move(e));
    }
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = databasePath + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

} // namespace Engine
