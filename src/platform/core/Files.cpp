#include "platform/core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // One descriptor asked once what it is and read straight into the text: every level reads
    // dozens of files, and each look-up, buffered copy and extra call counted. Not blocking, so
    // a pipe or a device is only looked at.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": cannot read " + what;
        return false;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        text.clear();
        error = path + ": " + why;
        return false;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::string("cannot read ") + what);
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return fail("larger than " + SizeOf(maxBytes));
    // A byte to spare, so the end is seen without a second buffer; a file that grows after the
    // check is read on up to the limit.
    text.assign(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t have = 0;
    for (;;) {
        if (have == text.size()) text.resize(std::min(text.size() * 2, maxBytes + 1));
        ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::string("cannot read ") + what);
        if (got == 0) break;
        have += static_cast<size_t>(got);
        if (have > maxBytes) return fail("larger than " + SizeOf(maxBytes));
    }
    ::close(fd);
    text.resize(have);
    return true;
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
