#pragma once

#include <charconv>

namespace Engine {

// Floating-point text as std::to_chars and std::from_chars give it, for C++ libraries that lack
// their floating-point overloads. Both builds use these, so every build writes the same
// characters. Nothing here allocates.

// The shortest characters that read back as `value`, fixed or scientific, whichever is shorter
// (fixed on a tie), as std::to_chars(first, last, value) writes them.
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
// `precision` digits after the point, as std::to_chars(first, last, value, fixed, precision).
std::to_chars_result FixedToChars(char* first, char* last, double value, int precision);

// A decimal number as std::from_chars(first, last, value) reads it: an optional '-', digits with
// an optional point, an optional exponent; "inf", "infinity" and "nan" in any case. Numbers
// longer than 400 characters are refused as invalid.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

} // namespace Engine
