#pragma once

#include "platform/storage/internal/PendingWrites.h"
#include "platform/storage/internal/PrefsDatabase.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The game's persisted settings (coins, the last level, unlocks) as typed key-value pairs, kept in
// <data dir>/prefs.db: one SQLite table in WAL mode that any SQLite client can read. Every write is
// a transaction of its own, so a killed process keeps each write that was stored. Reads go to the
// file each time, so a value set from outside (the prefs command) shows at once.
//
// The game thread never waits long for the file: a write waits at most `kGameLockWait` for a lock
// another process holds. A write the file cannot take (locked, a full disk) is kept in memory,
// reads see it at once, and it is retried on the next write and by RetryPending until it is
// stored; that is one log line when writes start to wait and one when they are stored.
//
// A damaged file is moved aside as prefs.db.damaged-<n> and the store starts from defaults; when no
// file can be used at all the store lives in memory for the run. Either case is one log line, never
// an error the game has to handle. Every stored write is a "prefs" trace line.
class PreferenceStore {
public:
    using Type = internal::PrefsType;
    struct Entry {
        std::string key;
        Type type = Type::Int;
        int intValue = 0;        // when type is Int
        std::string stringValue; // when type is String
    };

    // Half a frame at 60 frames a second.
    static constexpr std::chrono::milliseconds kGameLockWait{8};
    // How often waiting writes are tried again.
    static constexpr std::chrono::milliseconds kRetryInterval{250};
    // At the end of a run a waiting write is worth a longer wait.
    static constexpr std::chrono::milliseconds kClosingLockWait{2000};
    // Opening the file is worth as long: another game may be writing or checkpointing it.
    static constexpr std::chrono::milliseconds kOpeningLockWait{2000};

    // An empty store in memory.
    PreferenceStore();
    // Opens (or creates) <dataDirectory>/prefs.db, creating the directory too.
    explicit PreferenceStore(const std::string& dataDirectory);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    // The game's one store: in memory until Open points it at the data directory at start-up.
    // It is always the same object, so references taken before Open stay valid.
    static PreferenceStore& Open(const std::string& dataDirectory);
    [[nodiscard]] static PreferenceStore& Shared();
    // Closes the shared store's file and empties it back into memory.
    static void CloseShared();

    // A missing key reads as the default, and so does a string. An int row whose value is not a
    // 32-bit integer (a real, a text, a number beyond 32 bits, put there by another tool) reads as
    // the int nearest to what it names, 0 when it names none; that and a string read as an int
    // are one log line each.
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    // GetInt clamped to [low, high], for indices and levels; a value outside is one log line.
    [[nodiscard]] int GetIntIn(std::string_view key, int low, int high, int defaultValue = 0) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] bool HasKey(std::string_view key) const;
    // The key's entry whatever its type, for tools.
    [[nodiscard]] std::optional<Entry> Find(std::string_view key) const;
    // Every entry, sorted by key.
    [[nodiscard]] std::vector<Entry> List() const;

    // A write replaces the key's value and type. True once it is stored or waiting to be (false,
    // with no log line, when it was not stored and failed writes are not kept).
    bool SetInt(std::string_view key, int value);
    bool SetString(std::string_view key, std::string_view value);
    // Adds `change` to the key's int in the file itself, stopping at the ends of int; a key that
    // is missing or holds a string counts from 0. Gives the total, or nullopt when not stored.
    std::optional<int> AddInt(std::string_view key, int change);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Tries the waiting writes again once kRetryInterval has passed since the last try; nothing
    // to do costs nothing. The game calls it every frame.
    void RetryPending();
    // Tries the waiting writes now; true when none is left.
    bool FlushPending();
    [[nodiscard]] std::size_t pendingWrites() const { return pending_.size(); }
    // A tool reports a write that failed instead of keeping it.
    void KeepFailedWrites(bool keep) { keepFailedWrites_ = keep; }
    // How long a statement waits for another process's lock (kGameLockWait unless set).
    void SetLockWait(std::chrono::milliseconds wait);

    // The database file; empty while the store is in memory.
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] bool persistent() const { return !path_.empty(); }

private:
    struct Detached {};
    // Attached to nothing yet: Open attaches it at once.
    explicit PreferenceStore(Detached) {}
    static PreferenceStore& Instance(bool inMemory);
    void Attach(const std::string& dataDirectory);
    void AttachMemory();
    bool Connect(const std::string& location, std::string& error, bool& damaged);
    void Close();
    // What the reads see of `key`: the file's row, then the waiting writes.
    [[nodiscard]] std::optional<internal::PrefsValue> Read(std::string_view key, bool withText) const;
    bool Write(const internal::PrefsWriteView& write, int* total = nullptr);
    bool Flush();
    void TraceStored(const internal::PrefsWriteView& write, int total) const;
    [[nodiscard]] std::string Where() const;

    internal::PrefsDatabase db_;
    internal::PendingWrites pending_;
    std::chrono::milliseconds lockWait_ = kGameLockWait;
    bool keepFailedWrites_ = true;
    std::chrono::steady_clock::time_point lastTry_{};
    std::string path_;
    // Closed by CloseShared: Shared() puts a store in memory in its place first.
    bool memoryOnUse_ = false;
};

[[nodiscard]] const char* ToString(PreferenceStore::Type type);

} // namespace Engine
