#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

enum class ProgressionStatus { Start, Complete, Fail };

// The four outcomes of the app-tracking authorization prompt.
class TrackingAuthorizationListener {
public:
    virtual ~TrackingAuthorizationListener() = default;
    virtual void GameAnalyticsATTListenerNotDetermined() = 0;
    virtual void GameAnalyticsATTListenerRestricted() = 0;
    virtual void GameAnalyticsATTListenerDenied() = 0;
    virtual void GameAnalyticsATTListenerAuthorized() = 0;
};

// The analytics SDK. There is no network: every event is queued in <data dir>/analytics.db,
// unsent, for an uploader to take, and written to the trace. Events sent before Initialize are
// queued all the same.
class AnalyticsService {
public:
    struct Event {
        long long id = 0;
        std::string at;
        std::string kind; // "progression" or "design"
        std::string status;
        std::string name;
        std::optional<double> value;
        std::optional<long long> score;
    };

    [[nodiscard]] static AnalyticsService& Shared();

    // Opens (or creates) the queue; a damaged file is moved aside with one log line.
    bool Open(const std::string& dataDirectory);
    void Close();

    void Initialize();
    [[nodiscard]] bool initialized() const { return initialized_; }
    // The outcome is read from RIMEWAY_TRACKING_AUTHORIZATION (authorized, denied, restricted,
    // notdetermined; authorized by default) and delivered at once, on the caller's thread.
    void RequestTrackingAuthorization(TrackingAuthorizationListener& listener);

    void NewProgressionEvent(ProgressionStatus status, std::string_view name, std::optional<int> score = {});
    void NewDesignEvent(std::string_view name, float value);

    // Every queued event in order, for reports and tests.
    [[nodiscard]] static bool ReadAll(const std::string& databasePath, std::vector<Event>& out,
                                      std::string& error);

    AnalyticsService() = default;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;
    ~AnalyticsService();

private:
    void Store(const char* kind, const char* status, std::string_view name, std::optional<double> value,
               std::optional<long long> score);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    bool initialized_ = false;
};

[[nodiscard]] const char* ToString(ProgressionStatus status);

} // namespace Engine
