/*
 * Turns arbitrary bytes into text that prints as itself, and can route std::cerr through that
 * conversion. The replacement stream buffer collects characters until a line break or a flush,
 * converts what it holds and passes it to the buffer that was there before. The UTF-8 check
 * decides which high bytes stay as they are.
 */
#include "platform/core/Printable.h"

#include <cstdio>
#include <iostream>

namespace Engine {

size_t Utf8SequenceLength(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // Narrower bounds on the second byte rule out the remaining bad forms: e0 80 would be
    // overlong, ed a0 a surrogate and f4 90 past U+10FFFF.
    unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return length;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        size_t length = u >= 0x80 ? Utf8SequenceLength(text, i) : 0;
        if (u >= 0x20 && u < 0x7f) {
            out += text[i];
        } else if (length > 0) {
            out.append(text.substr(i, length));
            i += length - 1;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    return out;
}

class PrintableErrors::Buffer : public std::streambuf {
public:
    explicit Buffer(std::streambuf* target) : target_(target) {}
    ~Buffer() override { sync(); }

protected:
    // No put area is set, so characters arrive here one at a time. The line break is held back
    // from Printable, which would turn it into \x0a.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (c == '\n') {
            Emit();
        } else {
            line_ += traits_type::to_char_type(c);
        }
        return c;
    }
    // A flush sends an unfinished line without adding a line break.
    int sync() override {
        if (!line_.empty()) {
            std::string text = Printable(line_);
            target_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
            line_.clear();
        }
        return target_->pubsync();
    }

private:
    void Emit() {
        std::string text = Printable(line_) + '\n';
        target_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
        target_->pubsync();
        line_.clear();
    }
    std::streambuf* target_;
    std::string line_;
};

PrintableErrors::PrintableErrors()
    : buffer_(std::make_unique<Buffer>(std::cerr.rdbuf())), previous_(std::cerr.rdbuf(buffer_.get())) {}

PrintableErrors::~PrintableErrors() {
    // The old buffer goes back before buffer_ is destroyed, so std::cerr is not left pointing at a
    // dead one.
    std::cerr.flush();
    std::cerr.rdbuf(previous_);
}

} // namespace Engine
