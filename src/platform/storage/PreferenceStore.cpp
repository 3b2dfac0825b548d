/*
 * Keeps typed preferences in an SQLite file, or in memory when no file can be used, and holds back
 * writes the file refuses until it takes them. A setter hands its change to Write, which executes
 * it at once, or queues it and runs Flush when others already wait. Reads fetch the row and then
 * lay the queue over it, so callers see their own unsaved changes. Attaching closes the previous
 * database first, which gives its queue a last chance. The shared instance is built on first use
 * and re-attached in place, so references to it survive.
 */
#include "platform/storage/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/storage/DataDirectory.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

namespace Engine {

using internal::PrefsDatabase;
using internal::PrefsRow;
using internal::PrefsValue;
using internal::PrefsWrite;
using internal::PrefsWriteKind;
using internal::PrefsWriteView;

namespace {

// SQLite's name for a private database in memory. It is not copied to path_, so persistent() stays
// false for it.
constexpr const char* kMemory = ":memory:";

// Null when there is no current world or its trace is off; the store then works as usual and
// leaves no trace lines.
Trace* ActiveTrace() {
    World* world = World::TryCurrent();
    return world && world->trace().Enabled() ? &world->trace() : nullptr;
}

std::string WhatIsWritten(const PrefsWriteView& write) {
    return write.kind == PrefsWriteKind::DeleteAll ? std::string("the reset")
                                                   : "preference " + std::string(write.key);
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

// Values set while the shared store lived in memory are not carried into the file: Attach closes
// that database before it connects to the new one.
PreferenceStore& PreferenceStore::Open(const std::string& dataDirectory) {
    PreferenceStore& shared = Instance(false);
    shared.Attach(dataDirectory);
    return shared;
}

PreferenceStore& PreferenceStore::Shared() {
    PreferenceStore& shared = Instance(true);
    if (shared.memoryOnUse_) shared.AttachMemory();
    return shared;
}

// The argument counts on the first call alone, when the static is constructed; later calls get the
// same object whatever they pass.
PreferenceStore& PreferenceStore::Instance(bool inMemory) {
    // Made by Open, the store goes straight to its file: a store in memory first would only be
    // thrown away.
    static PreferenceStore shared = inMemory ? PreferenceStore() : PreferenceStore(Detached{});
    return shared;
}

void PreferenceStore::CloseShared() {
    // The store in memory that follows is made when next asked for: a program that closes its
    // store on the way out never makes one.
    PreferenceStore& shared = Instance(true);
    shared.Close();
    shared.memoryOnUse_ = true;
}

void PreferenceStore::Attach(const std::string& dataDirectory) {
    // Must come before connecting: waiting writes belong to the old database, and Close flushes
    // them while db_ and path_ still refer to it.
    Close();
    memoryOnUse_ = false;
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
    // A failure without the damaged flag leaves the file where it is. symlink_status looks at the
    // link itself, so a link whose target is gone still counts as existing.
    if (damaged && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        if (std::string moved = internal::MoveAside(path); !moved.empty()) {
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
    memoryOnUse_ = false;
    std::string error;
    bool damaged = false;
    // Only an out-of-memory process fails here; every call then reads defaults and writes nothing.
    if (!Connect(kMemory, error, damaged)) Log("cannot create the in-memory preference store: " + error);
}

bool PreferenceStore::Connect(const std::string& location, std::string& error, bool& damaged) {
    // Opening gets the 2000 ms wait, then lockWait_ takes over. A value given to SetLockWait
    // earlier survives re-attaching because it is read from the member here.
    if (!db_.Connect(location, error, damaged, static_cast<int>(kOpeningLockWait.count()))) return false;
    db_.SetLockWait(static_cast<int>(lockWait_.count()));
    return true;
}

// The order matters: the queue is flushed while the database is open, and a loss is logged while
// path_ and pending_ still hold what the message needs. A second call finds nothing left to flush,
// so Attach can fall back to AttachMemory, which closes again.
void PreferenceStore::Close() {
    if (!pending_.empty() && db_.open()) {
        db_.SetLockWait(static_cast<int>(kClosingLockWait.count()));
        if (!Flush())
            Log("lost " + std::to_string(pending_.size()) + " preference writes: cannot store them in " +
                Where() + " (" + db_.LastError() + ")");
    }
    pending_.Clear();
    db_.Close();
    path_.clear();
}

void PreferenceStore::SetLockWait(std::chrono::milliseconds wait) {
    lockWait_ = wait;
    db_.SetLockWait(static_cast<int>(wait.count()));
}

std::string PreferenceStore::Where() const {
    return persistent() ? path_ : std::string("memory");
}

std::optional<PrefsValue> PreferenceStore::Read(std::string_view key, bool withText) const {
    PrefsRow row;
    std::optional<PrefsValue> value;
    switch (db_.Read(key, row, withText)) {
    case PrefsDatabase::ReadResult::Found:
        value = PrefsValue{row.type, row.number, std::move(row.text)};
        break;
    case PrefsDatabase::ReadResult::Missing:
        break;
    case PrefsDatabase::ReadResult::Failed:
        Log("cannot read preference " + std::string(key) + " from " + Where() + ": " + db_.LastError());
        break;
    }
    // Also done after a failed read, where value is empty: a waiting SetInt still gives its number
    // although the file could not be read.
    if (!pending_.empty() && pending_.Touches(key)) value = pending_.Apply(key, std::move(value));
    return value;
}

// Queries the database itself instead of going through Read, because the warning below needs
// row.exact and row.storage, which Read does not hand on.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    PrefsRow row;
    PrefsDatabase::ReadResult result = db_.Read(key, row, false);
    if (result == PrefsDatabase::ReadResult::Failed)
        Log("cannot read preference " + std::string(key) + " from " + Where() + ": " + db_.LastError());
    std::optional<PrefsValue> value;
    if (result == PrefsDatabase::ReadResult::Found) value = PrefsValue{row.type, row.number, {}};
    // A waiting write decides what the caller sees, so the warning about an inexact row is left
    // out while one touches the key.
    if (!pending_.empty() && pending_.Touches(key)) {
        value = pending_.Apply(key, std::move(value));
    } else if (result == PrefsDatabase::ReadResult::Found && !row.exact) {
        // Someone else's tool put it there; the game keeps going on the nearest sound reading.
        bool isString = row.type == Type::String;
        Log("preference " + std::string(key) + " in " + Where() + " holds " +
            (isString ? std::string("a string") : std::string("a ") + row.storage + " value") +
            " where a 32-bit int belongs; read as " +
            (isString ? "the default " + std::to_string(defaultValue) : std::to_string(row.number)));
    }
    return value && value->type == Type::Int ? value->number : defaultValue;
}

int PreferenceStore::GetIntIn(std::string_view key, int low, int high, int defaultValue) const {
    int value = GetInt(key, defaultValue);
    // std::clamp requires low <= high, and the max keeps that for an empty range: low 0 and high
    // -1 give 0. The default is clamped too: with 0 to 3 and a default of 5, a missing key reads
    // as 3 and is logged.
    int clamped = std::clamp(value, low, std::max(low, high));
    if (clamped != value)
        Log("preference " + std::string(key) + " in " + Where() + " is " + std::to_string(value) +
            ", outside " + std::to_string(low) + " to " + std::to_string(high) + "; read as " +
            std::to_string(clamped));
    return clamped;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<PrefsValue> value = Read(key, true);
    // An int stored under the key is not converted; it gives the default, without a log line.
    return value && value->type == Type::String ? std::move(value->text) : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return Read(key, false).has_value();
}

std::optional<PreferenceStore::Entry> PreferenceStore::Find(std::string_view key) const {
    std::optional<PrefsValue> value = Read(key, true);
    if (!value) return std::nullopt;
    return Entry{std::string(key), value->type, value->number, std::move(value->text)};
}

std::vector<PreferenceStore::Entry> PreferenceStore::List() const {
    std::vector<internal::PrefsListRow> rows;
    if (!db_.List(rows)) Log("cannot list the preferences in " + Where() + ": " + db_.LastError());
    // The map merges rows and waiting writes by key, and its order is what sorts the result.
    std::map<std::string, PrefsValue, std::less<>> values;
    for (internal::PrefsListRow& r : rows)
        values[std::move(r.key)] = PrefsValue{r.row.type, r.row.number, std::move(r.row.text)};
    pending_.ApplyAll(values);
    std::vector<Entry> entries;
    entries.reserve(values.size());
    for (auto& [key, value] : values)
        entries.push_back(Entry{key, value.type, value.number, std::move(value.text)});
    return entries;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    return Write({PrefsWriteKind::SetInt, key, value, {}});
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Write({PrefsWriteKind::SetString, key, 0, value});
}

std::optional<int> PreferenceStore::AddInt(std::string_view key, int change) {
    int total = 0;
    if (!Write({PrefsWriteKind::AddInt, key, change, {}}, &total)) return std::nullopt;
    return total;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    return Write({PrefsWriteKind::Delete, key, 0, {}});
}

bool PreferenceStore::DeleteAll() {
    return Write({PrefsWriteKind::DeleteAll, {}, 0, {}});
}

bool PreferenceStore::Write(const PrefsWriteView& write, int* total) {
    if (!db_.open()) return false;
    // Direct execution is for an empty queue. Otherwise a new SetInt could be stored ahead of an
    // older waiting one and be overwritten when that one is flushed.
    if (pending_.empty()) {
        int stored = 0;
        if (db_.Execute(write, stored)) {
            TraceStored(write, stored);
            if (total) *total = stored;
            return true;
        }
        if (!keepFailedWrites_) return false;
        Log("cannot store " + WhatIsWritten(write) + " in " + Where() + " now (" + db_.LastError() +
            "); it and the writes after it wait in memory and are tried again");
        pending_.Push(PrefsWrite(write));
        // The failed attempt counts as a try, so RetryPending holds off for 250 ms from here.
        lastTry_ = std::chrono::steady_clock::now();
    } else {
        // Behind the writes that wait, so the file sees them in order.
        pending_.Push(PrefsWrite(write));
        // The result is not needed: the write is now either stored or still queued, and both count
        // as success.
        Flush();
    }
    // A queued write has no stored total to hand back, so it is read through the queue. With 10 in
    // the file, 5 waiting to be added and 3 added now, this gives 18 whether or not the flush went
    // through.
    if (total) *total = GetInt(write.key);
    return true;
}

bool PreferenceStore::Flush() {
    if (pending_.empty()) return true;
    lastTry_ = std::chrono::steady_clock::now();
    const std::vector<PrefsWrite>& writes = pending_.writes();
    std::vector<int> totals(writes.size());
    bool single = writes.size() == 1;
    // Several writes share one transaction, so they are stored together or not at all. Without it,
    // if adding 5 succeeded and the next write failed, the retry would add the 5 again.
    bool ok = single || db_.Begin();
    for (std::size_t i = 0; ok && i < writes.size(); ++i)
        ok = db_.Execute(writes[i].view(), totals[i]);
    if (ok && !single) ok = db_.Commit();
    if (!ok) {
        db_.Rollback();
        return false;
    }
    // Traced after the commit, so a batch that was rolled back leaves no trace lines.
    for (std::size_t i = 0; i < writes.size(); ++i)
        TraceStored(writes[i].view(), totals[i]);
    Log("stored the " + std::to_string(writes.size()) + " preference writes that waited in " + Where());
    // writes refers to the queue's own vector, so clearing has to wait until the traces and the
    // count in the log are done.
    pending_.Clear();
    return true;
}

void PreferenceStore::RetryPending() {
    if (pending_.empty()) return;
    if (std::chrono::steady_clock::now() - lastTry_ < kRetryInterval) return;
    Flush();
}

bool PreferenceStore::FlushPending() {
    return Flush();
}

void PreferenceStore::TraceStored(const PrefsWriteView& write, int total) const {
    Trace* trace = ActiveTrace();
    if (!trace) return;
    switch (write.kind) {
    case PrefsWriteKind::SetInt:
        trace->Begin("prefs").Str("key", write.key).Int("value", write.number);
        break;
    case PrefsWriteKind::SetString:
        trace->Begin("prefs").Str("key", write.key).Str("value", write.text);
        break;
    case PrefsWriteKind::AddInt:
        // Both numbers are traced: adding 5 to a stored 10 gives value 15 and add 5.
        trace->Begin("prefs").Str("key", write.key).Int("value", total).Int("add", write.number);
        break;
    case PrefsWriteKind::Delete:
        // The trace writes a number that is not finite as null.
        trace->Begin("prefs").Str("key", write.key).Num("value", std::numeric_limits<double>::quiet_NaN());
        break;
    case PrefsWriteKind::DeleteAll:
        trace->Begin("prefs").Bool("reset", true);
        break;
    }
}

} // namespace Engine
