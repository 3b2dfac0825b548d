#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// The game's persisted settings (coins, the last level, unlocks) as typed key-value pairs, kept in
// <data dir>/prefs.db: one SQLite table in WAL mode that any SQLite client can read. Every write is
// a transaction of its own and returns once committed, so a killed process keeps each write that
// returned. Reads go to the file each time, so a value set from outside (the prefs command) shows
// at once.
//
// A damaged file is moved aside as prefs.db.damaged-<n> and the store starts from defaults; when no
// file can be used at all the store lives in memory for the run. Either case is one log line, never
// an error the game has to handle. Every write is a "prefs" trace line.
class PreferenceStore {
public:
    enum class Type { Int, String };
    struct Entry {
        std::string key;
        Type type = Type::Int;
        int intValue = 0;        // when type is Int
        std::string stringValue; // when type is String
    };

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

    // A key that is missing, or holds the other type, reads as the default.
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] bool HasKey(std::string_view key) const;
    // The key's entry whatever its type, for tools.
    [[nodiscard]] std::optional<Entry> Find(std::string_view key) const;
    // Every entry, sorted by key.
    [[nodiscard]] std::vector<Entry> List() const;

    // A write replaces the key's value and type. False, with one log line, when it was not stored.
    bool SetInt(std::string_view key, int value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // The database file; empty while the store is in memory.
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] bool persistent() const { return !path_.empty(); }

private:
    void Attach(const std::string& dataDirectory);
    void AttachMemory();
    // Opens `location` and readies the statements; on failure nothing stays open.
    bool Connect(const std::string& location, std::string& error, bool& damaged);
    void Close();
    // Steps a bound write; a failure is logged with the key (none for the reset).
    bool Write(sqlite3_stmt* statement, std::optional<std::string_view> key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    std::string path_;
};

[[nodiscard]] const char* ToString(PreferenceStore::Type type);

} // namespace Engine
