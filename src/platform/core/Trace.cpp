#include "platform/core/Trace.h"

#include "platform/core/FloatChars.h"
#include "platform/core/Time.h"

#include <cmath>

namespace Engine {

Trace::~Trace() {
    Close();
}

bool Trace::Open(const std::string& path, std::string& error) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write trace file " + path;
        return false;
    }
    buffer_.reserve(1024);
    return true;
}

void Trace::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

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
    std::fwrite(trace_.buffer_.data(), 1, trace_.buffer_.size(), trace_.file_);
}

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
    for (char c : text) {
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
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void Trace::AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Shortest form of the float the game holds, so traces read as the values do.
    char text[32];
    float f = static_cast<float>(value);
    auto [end, ec] = (static_cast<double>(f) == value || std::fabs(value) < 3e38)
                         ? FloatToChars(text, text + sizeof text, f)
                         : FloatToChars(text, text + sizeof text, value);
    out.append(text, ec == std::errc() ? end : text);
}

} // namespace Engine
