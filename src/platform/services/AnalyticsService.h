#pragma once

#include <chrono>
#include <deque>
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
// queued all the same. The game thread waits at most `kLockWait` for a lock another process
// (the uploader) holds; an event the file cannot take yet waits in memory and is tried again.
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

    static constexpr std::chrono::milliseconds kLockWait{8};
    static constexpr std::chrono::milliseconds kRetryInterval{250};
    static constexpr std::chrono::milliseconds kClosingLockWait{2000};
    // Events kept in memory while the file cannot take them; past this the oldest give way.
    static constexpr std::size_t kMostWaiting = 10000;

    [[nodiscard]] static AnalyticsService& Shared();

    // Opens (or creates) the queue. A damaged file is moved aside with one log line; a file that
    // cannot be opened for another reason (a full disk, no permission) is left as it is, with
    // one log line, and the run's events are not queued.
    bool Open(const std::string& dataDirectory);
    void Close();
    // Tries the waiting events again once kRetryInterval has passed; the game calls it every frame.
    void RetryPending();
    [[nodiscard]] std::size_t pendingEvents() const { return pending_.size(); }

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
    bool Insert(const Event& event);
    bool Flush();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    bool initialized_ = false;
    std::string path_;
    std::deque<Event> pending_;
    std::size_t dropped_ = 0;
    std::chrono::steady_clock::time_point lastTry_{};
};

[[nodiscard]] const char* ToString(ProgressionStatus status);

} // namespace Engine
