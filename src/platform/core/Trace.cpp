/*
 * Builds a JSON object per line and writes it to a file through a memory block. Begin starts the
 * text in the shared buffer, the Line calls add fields to it, and the Line's destructor closes the
 * object and hands it to Append. Append gathers whole lines in the block, which goes to the
 * descriptor when the next line does not fit, on Close, or from the crash handler through gOpen. A
 * write error is remembered and reported by Close.
 */
#include "platform/core/Trace.h"

#include "platform/core/FloatChars.h"
#include "platform/core/Printable.h"
#include "platform/core/Signals.h"
#include "platform/core/Time.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Engine {

namespace {
// The trace the crash handler flushes: the last one opened that is still open.
std::atomic<Trace*> gOpen{nullptr};
} // namespace

Trace::~Trace() {
    Close();
}

bool Trace::Open(const std::string& path, std::string& error) {
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot write trace file " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    writeErrno_ = 0;
    buffer_.reserve(1024);
    if (!block_) block_ = std::make_unique<char[]>(kBlockBytes);
    blockUsed_ = 0;
    // Published last, once the descriptor and the block are ready, since a crash flush may use
    // both from here on.
    gOpen.store(this);
    Signals::FlushTraceOnCrash();
    return true;
}

// Closing a trace that is not open succeeds. The first write error wins over one from close
// itself, as it is nearer the cause.
bool Trace::Close(std::string& error) {
    if (fd_ < 0) return true;
    Flush();
    Trace* self = this;
    // Withdrawn before the descriptor closes, so the crash handler cannot write to a closed one.
    // The exchange acts only if this trace is still the registered one; closing an older trace
    // leaves a newer one in place.
    gOpen.compare_exchange_strong(self, nullptr);
    int failed = writeErrno_;
    if (::close(fd_) != 0 && failed == 0) failed = errno;
    fd_ = -1;
    if (failed == 0) return true;
    error = "cannot write trace file " + path_ + " (" + std::strerror(failed) + ")";
    return false;
}

void Trace::Close() {
    std::string ignored;
    Close(ignored);
}

// A write may take only part of the data, so the loop goes on from where it stopped. After the
// first error, later calls write nothing.
void Trace::WriteOut(const char* data, size_t size) {
    while (size > 0 && writeErrno_ == 0) {
        ssize_t put = ::write(fd_, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write of zero bytes counts as an I/O error; otherwise the loop would never end.
            writeErrno_ = put < 0 ? errno : EIO;
            return;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
}

void Trace::Flush() {
    if (fd_ < 0) return;
    size_t used = blockUsed_;
    WriteOut(block_.get(), used);
    blockUsed_ = 0;
}

void Trace::FlushOpen() {
    if (Trace* trace = gOpen.load()) trace->Flush();
}

void Trace::Append(const char* data, size_t size) {
    if (fd_ < 0) return;
    // With 65,000 of the 65,536 bytes used, a line of 600 does not fit: the block goes out first
    // and the line starts at 0. A line bigger than the block is written directly, after that
    // flush, so the order holds.
    if (blockUsed_ + size > kBlockBytes) Flush();
    if (size > kBlockBytes) {
        WriteOut(data, size);
        return;
    }
    std::memcpy(block_.get() + blockUsed_, data, size);
    // Counted only once the line is in, so a flush from a signal handler never writes half a line.
    blockUsed_ = blockUsed_ + size;
}

// Clears the one shared buffer, so a line must be finished before the next begins. Without a clock
// the frame and both times are 0. The object stays open until the Line is destroyed.
Trace::Line Trace::Begin(std::string_view kind) {
    buffer_.clear();
    buffer_ += "{\"f\":";
    AppendNumber(buffer_, time_ ? static_cast<double>(time_->frameCount) : 0.0);
    char fixed[32];
    auto put = [&](const char* key, double value) {
        buffer_ += key;
        auto [end, ec] = FixedToChars(fixed, fixed + sizeof fixed, value, 3);
        buffer_.append(fixed, ec == std::errc() ? end : fixed);
    };
    put(",\"t\":", time_ ? time_->time : 0.0);
    put(",\"u\":", time_ ? time_->unscaledTime : 0.0);
    buffer_ += ",\"k\":";
    AppendJsonString(buffer_, kind);
    return Line(*this);
}

Trace::Line::~Line() {
    trace_.buffer_ += "}\n";
    trace_.Append(trace_.buffer_.data(), trace_.buffer_.size());
}

// The comma needs no test, because Begin has already written the first fields.
void Trace::Line::Key(std::string_view key) {
    trace_.buffer_ += ',';
    AppendJsonString(trace_.buffer_, key);
    trace_.buffer_ += ':';
}

Trace::Line& Trace::Line::Str(std::string_view key, std::string_view value) {
    Key(key);
    AppendJsonString(trace_.buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Int(std::string_view key, long long value) {
    Key(key);
    trace_.buffer_ += std::to_string(value);
    return *this;
}

Trace::Line& Trace::Line::Num(std::string_view key, double value) {
    Key(key);
    AppendNumber(trace_.buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Bool(std::string_view key, bool value) {
    Key(key);
    trace_.buffer_ += value ? "true" : "false";
    return *this;
}

Trace::Line& Trace::Line::BeginArgs(std::string_view key) {
    Key(key);
    trace_.buffer_ += '[';
    // Reset for each array, so a second one on the same line does not start with a comma.
    firstArg_ = true;
    return *this;
}

void Trace::Line::ArgSeparator() {
    if (!firstArg_) trace_.buffer_ += ',';
    firstArg_ = false;
}

Trace::Line& Trace::Line::ArgStr(std::string_view value) {
    ArgSeparator();
    AppendJsonString(trace_.buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::ArgInt(long long value) {
    ArgSeparator();
    trace_.buffer_ += std::to_string(value);
    return *this;
}

Trace::Line& Trace::Line::ArgNum(double value) {
    ArgSeparator();
    AppendNumber(trace_.buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::ArgBool(bool value) {
    ArgSeparator();
    trace_.buffer_ += value ? "true" : "false";
    return *this;
}

Trace::Line& Trace::Line::EndArgs() {
    trace_.buffer_ += ']';
    return *this;
}

void Trace::AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (u < 0x20 || u == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", u);
                out += hex;
            } else if (u < 0x80) {
                out += c;
            } else if (size_t length = Utf8SequenceLength(text, i)) {
                out.append(text.substr(i, length));
                // The loop's own increment takes the last step: a three-byte sequence adds 2 here
                // and 1 there.
                i += length - 1;
            } else {
                out += "\\ufffd"; // a byte that is not UTF-8 stands as the replacement character
            }
        }
    }
    out += '"';
}

// JSON has no NaN or infinity, so both are written as null.
void Trace::AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Shortest form of the float the game holds, so traces read as the values do.
    char text[32];
    float f = static_cast<float>(value);
    // A float 0.1 widened to double is not exactly 0.1; going back through float drops the extra
    // digits. From 3e38 up, a value that float cannot hold exactly is written as a double, so one
    // past float's maximum does not become infinity.
    auto [end, ec] = (static_cast<double>(f) == value || std::fabs(value) < 3e38)
                         ? FloatToChars(text, text + sizeof text, f)
                         : FloatToChars(text, text + sizeof text, value);
    out.append(text, ec == std::errc() ? end : text);
}

} // namespace Engine
