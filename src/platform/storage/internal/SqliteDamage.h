#pragma once

#include <sqlite3.h>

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

} // namespace Engine
