#include "platform/core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Engine {

namespace {
std::string SizeOf(size_t bytes) {
    constexpr size_t kMegabyte = 1024 * 1024;
    return bytes % kMegabyte == 0 ? std::to_string(bytes / kMegabyte) + " MB"
                                  : std::to_string(bytes) + " bytes";
}
} // namespace

bool CheckRegularFile(const std::string& path, size_t maxBytes, std::string& error, const char* what) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = path + ": cannot read " + what;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = path + ": larger than " + SizeOf(maxBytes);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error,
                   const char* what) {
    if (!CheckRegularFile(path, maxBytes, error, what)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot read " + what;
        return false;
    }
    text.clear();
    // One buffer of the file's size: growing it by doubling would copy and fault in several.
    struct stat info {};
    if (::fstat(fileno(file), &info) == 0 && info.st_size > 0)
        text.reserve(std::min(static_cast<size_t>(info.st_size), maxBytes) + 1);
    char chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, file);
        text.append(chunk, got);
        if (text.size() > maxBytes) {
            // It grew after the check.
            error = path + ": larger than " + SizeOf(maxBytes);
            ok = false;
            break;
        }
        if (got < sizeof chunk) {
            if (std::ferror(file)) {
                error = path + ": cannot read " + what;
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) text.clear();
    return ok;
}

bool WriteFileChecked(const std::string& path, const void* data, size_t size, std::string& error) {
    auto fail = [&](int code) {
        error = path + ": cannot write (" + std::strerror(code) + ")";
        return false;
    };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(errno);
    bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
    int code = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        code = errno;
    }
    return written ? true : fail(code ? code : EIO);
}

} // namespace Engine
