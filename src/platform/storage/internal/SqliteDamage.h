#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Engine {

// The contents of a database file are at fault. A full disk, an I/O error, a lock or a folder that
// cannot be written are not, and a file moved aside for them would take its data with it.
inline bool IsSqliteDamage(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

// The file at `path` begins with something other than SQLite's header. Asked before opening: a
// write-ahead log left beside the file holds its first page too, and would hide the damage.
inline bool HeaderIsForeign(const std::string& path) {
    static constexpr char kHeader[] = "SQLite format 3"; // and its terminating zero
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char start[sizeof kHeader];
    bool foreign = std::fread(start, 1, sizeof start, file) == sizeof start &&
                   std::memcmp(start, kHeader, sizeof start) != 0;
    std::fclose(file);
    return foreign;
}

} // namespace Engine
