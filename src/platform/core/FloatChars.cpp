#include "platform/core/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace Engine {

namespace {

// A positive finite value's significant decimal digits and the power of ten of the first.
struct Digits {
    char digit[24];
    int count = 0;
    int exponent = 0;
};

float ReadBack(const char* text, float) {
    return std::strtof(text, nullptr);
}
double ReadBack(const char* text, double) {
    return std::strtod(text, nullptr);
}

// "d.ddde+XX" of `digits` into `text`.
void WriteScientific(const Digits& digits, char* text) {
    char* out = text;
    *out++ = digits.digit[0];
    if (digits.count > 1) {
        *out++ = '.';
        std::memcpy(out, digits.digit + 1, digits.count - 1);
        out += digits.count - 1;
    }
    std::snprintf(out, 8, "e%+03d", digits.exponent);
}

// Adds `step` (+1 or -1) to the last digit, carrying; false when the digits would change length.
bool Nudge(Digits& digits, int step) {
    for (int i = digits.count - 1; i >= 0; --i) {
        int d = digits.digit[i] - '0' + step;
        if (d >= 0 && d <= 9) {
            digits.digit[i] = static_cast<char>('0' + d);
            return !(i == 0 && d == 0);
        }
        digits.digit[i] = step > 0 ? '0' : '9';
    }
    return false;
}

// The fewest digits that read back as `value`; of those, the nearest to it. printf rounds the
// exact binary value to nearest, so at each length only that candidate and its two neighbours
// can read back (they differ from it where the value sits next to a power of two).
template <typename T> Digits Shortest(T value) {
    constexpr int kMost = std::numeric_limits<T>::max_digits10;
    Digits best;
    char text[48];
    for (int precision = 1; precision <= kMost; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        Digits near;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p != '.') near.digit[near.count++] = *p;
        near.exponent = std::atoi(p + 1);
        if (ReadBack(text, value) == value || precision == kMost) return near;
        // The neighbour on the value's side of the candidate is the nearer one: try it first.
        int toward = ReadBack(text, value) < value ? 1 : -1;
        for (int step : {toward, -toward}) {
            Digits other = near;
            if (!Nudge(other, step)) continue;
            WriteScientific(other, text);
            if (ReadBack(text, value) == value) return other;
        }
        best = near;
    }
    return best;
}

std::to_chars_result Put(char* first, char* last, const char* text, size_t size) {
    if (static_cast<size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}

template <typename T> std::to_chars_result Plain(char* first, char* last, T value) {
    if (std::isnan(value))
        return std::signbit(value) ? Put(first, last, "-nan", 4) : Put(first, last, "nan", 3);
    if (std::isinf(value)) return value < 0 ? Put(first, last, "-inf", 4) : Put(first, last, "inf", 3);
    if (value == 0) return std::signbit(value) ? Put(first, last, "-0", 2) : Put(first, last, "0", 1);

    char text[400];
    size_t size = 0;
    if (value < 0) text[size++] = '-';
    Digits digits = Shortest(std::fabs(value));
    int p = digits.count;
    int x = digits.exponent;
    int exponentDigits = std::abs(x) >= 100 ? 3 : 2;
    int scientificLength = p + (p > 1 ? 1 : 0) + 2 + exponentDigits;
    int fixedLength = x >= p - 1 ? x + 1 : x >= 0 ? p + 1 : p + 1 - x;
    if (fixedLength > scientificLength) {
        WriteScientific(digits, text + size);
        return Put(first, last, text, size + std::strlen(text + size));
    }
    if (x >= p - 1) {
        // A whole number in fixed form is written exactly, as printf("%.0f") does.
        size += static_cast<size_t>(
            std::snprintf(text + size, sizeof text - size, "%.0f", static_cast<double>(std::fabs(value))));
    } else if (x >= 0) {
        std::memcpy(text + size, digits.digit, x + 1);
        size += x + 1;
        text[size++] = '.';
        std::memcpy(text + size, digits.digit + x + 1, p - x - 1);
        size += p - x - 1;
    } else {
        text[size++] = '0';
        text[size++] = '.';
        for (int i = 0; i < -x - 1; ++i)
            text[size++] = '0';
        std::memcpy(text + size, digits.digit, p);
        size += p;
    }
    return Put(first, last, text, size);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Matches `word` at `p` ignoring case; returns its end or nullptr.
const char* Word(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == last || (*p | 0x20) != *word) return nullptr;
    }
    return p;
}

} // namespace

std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return Plain(first, last, value);
}

std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return Plain(first, last, value);
}

std::to_chars_result FixedToChars(char* first, char* last, double value, int precision) {
    char text[400];
    int size = std::snprintf(text, sizeof text, "%.*f", precision, value);
    if (size < 0 || size >= static_cast<int>(sizeof text)) return {last, std::errc::value_too_large};
    // printf spells the specials as to_chars does: inf, -inf, nan, -nan.
    return Put(first, last, text, static_cast<size_t>(size));
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (const char* end = Word(p, last, "inf")) {
        if (const char* longer = Word(end, last, "inity")) end = longer;
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return {end, std::errc()};
    }
    if (const char* end = Word(p, last, "nan")) {
        // An optional "(chars)" of letters, digits and underscores belongs to the nan.
        if (end != last && *end == '(') {
            const char* q = end + 1;
            while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')') end = q + 1;
        }
        value =
            negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return {end, std::errc()};
    }
    const char* q = p;
    int mantissaDigits = 0;
    while (q != last && IsDigit(*q))
        ++q, ++mantissaDigits;
    if (q != last && *q == '.') {
        ++q;
        while (q != last && IsDigit(*q))
            ++q, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return {first, std::errc::invalid_argument};
    if (q != last && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        if (e != last && IsDigit(*e)) {
            while (e != last && IsDigit(*e))
                ++e;
            q = e;
        }
    }
    char text[401];
    size_t size = static_cast<size_t>(q - first);
    if (size >= sizeof text) return {first, std::errc::invalid_argument};
    std::memcpy(text, first, size);
    text[size] = '\0';
    errno = 0;
    double read = std::strtod(text, nullptr);
    // Too large, or so small it reads as zero: out of range, and the value stays as it was.
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {q, std::errc::result_out_of_range};
    value = read;
    return {q, std::errc()};
}

} // namespace Engine
