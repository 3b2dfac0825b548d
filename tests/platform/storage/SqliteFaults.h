/*
 * Gives storage tests two ways to disturb a database: writes that fail as on a full disk, and a
 * second connection that runs SQL of its own. The first works beneath SQLite, as a copy of the
 * default file system registered in its place, whose file handles forward their calls to the real
 * ones. A flag on the file-system object is looked up on the way and turns writes into errors, so
 * a test can switch the fault on and off while a database is open. The object must be made before
 * that database is opened and must outlive its connections.
 */
#pragma once

// Faults of the file system and of other processes, made on purpose for the store's tests.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace StorageTest {

// A disk that fills up on demand: an SQLite file system over the default one, made the default
// while it lives, whose writes fail as a full disk's do while `full` is set.
class FullDisk {
public:
    FullDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        // The copy keeps the default's own functions for deleting, checking and naming files; only
        // opening is replaced.
        vfs_ = *real_;
        vfs_.zName = "rimeway-full-disk";
        // SQLite allocates this many bytes per open file, so one block holds the wrapper and,
        // right behind it, the real handle.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        // SQLite links this very struct into its list instead of copying it, so the object must
        // stay at its address until the destructor unregisters it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the real file system again with 1 makes it the default once more.
        sqlite3_vfs_register(real_, 1);
    }
    void SetFull(bool full) { full_ = full; }

private:
    // `base` must come first, because SQLite only knows a sqlite3_file pointer and Of() casts it
    // back to the whole struct.
    struct File {
        sqlite3_file base;
        FullDisk* disk;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f).real(); }
    static const sqlite3_io_methods* M(sqlite3_file* f) { return Real(f)->pMethods; }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* disk = static_cast<FullDisk*>(vfs->pAppData);
        File& f = Of(file);
        f.disk = disk;
        int rc = disk->real_->xOpen(disk->real_, name, f.real(), flags, outFlags);
        // SQLite closes any handle whose pMethods is set, even after a failed open, so it stays
        // null unless there is a real handle to forward to.
        f.base.pMethods = rc == SQLITE_OK && f.real()->pMethods ? &kMethods : nullptr;
        return rc;
    }
    static int Close(sqlite3_file* f) { return M(f)->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return M(f)->xRead(Real(f), p, n, at);
    }
    static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        // The flag is read at each write, so SetFull also affects files that are already open.
        // Nothing reaches the real file, not even a part.
        if (Of(f).disk->full_) return SQLITE_FULL;
        return M(f)->xWrite(Real(f), p, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return M(f)->xTruncate(Real(f), size); }
    static int Sync(sqlite3_file* f, int flags) { return M(f)->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return M(f)->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return M(f)->xUnlock(Real(f), level); }
    static int CheckReserved(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Real(f), out); }
    static int Control(sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(Real(f), op, arg); }
    static int SectorSize(sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); }
    static int Characteristics(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); }
    // Growing the shared-memory file writes to the disk too; it fails like the write does.
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        if (extend && Of(f).disk->full_) return SQLITE_IOERR_SHMSIZE;
        return M(f)->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return M(f)->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { M(f)->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return M(f)->xShmUnmap(Real(f), deleteFlag); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return M(f)->xFetch(Real(f), at, n, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return M(f)->xUnfetch(Real(f), at, p); }

    // Version 3 tells SQLite that the shared-memory calls and the fetch pair are present. They are
    // forwarded without a look at the real table's version, so the real file system must offer
    // them too.
    static constexpr sqlite3_io_methods kMethods = {
        3,         &Close,         &Read,    &Write,      &Truncate,        &Sync,   &FileSize, &Lock,
        &Unlock,   &CheckReserved, &Control, &SectorSize, &Characteristics, &ShmMap, &ShmLock,  &ShmBarrier,
        &ShmUnmap, &Fetch,         &Unfetch};

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    bool full_ = false;
};

// Another process's connection to a database, to hold its write lock or to put rows in it that the
// store would not write itself.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) {
        // No file system is named, so this connection also goes through a FullDisk that is alive
        // at the time.
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    ~OtherConnection() { sqlite3_close(db_); }

    void Exec(const std::string& sql) {
        char* message = nullptr;
        // A lock taken by one call, as with BEGIN IMMEDIATE, lasts until a later call ends the
        // transaction or the connection closes.
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        sqlite3_free(message);
    }
    // The first column of the first row, as text.
    std::string Value(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        // This text also comes back when the SQL does not compile or the step fails; no test
        // failure is added for it.
        std::string value = "(no row)";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace StorageTest
