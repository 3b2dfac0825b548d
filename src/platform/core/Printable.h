#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace Engine {

// Length of the well-formed UTF-8 sequence of two to four bytes at `text[i]`, or 0 when there
// is none (overlong forms, surrogates and code points past U+10FFFF are not).
[[nodiscard]] size_t Utf8SequenceLength(std::string_view text, size_t i);

// `text` safe for a terminal: control characters and bytes that are not UTF-8 become \xNN, so a
// file name or a content value cannot move the cursor, clear the screen or garble the line.
[[nodiscard]] std::string Printable(std::string_view text);

// While one lives, everything written to std::cerr goes out a line at a time through Printable.
class PrintableErrors {
public:
    PrintableErrors();
    ~PrintableErrors();
    PrintableErrors(const PrintableErrors&) = delete;
    PrintableErrors& operator=(const PrintableErrors&) = delete;

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
    std::streambuf* previous_ = nullptr;
};

} // namespace Engine
