/*
 * Holds the engine's number writing and reading to the results of std::to_chars and
 * std::from_chars, character for character when writing and bit for bit when reading, NaN aside.
 * Inputs mix chosen edge cases with wide sweeps and random values from fixed seeds, so a failure
 * repeats on the next run. Further tests check that written doubles read back equal, that a short
 * buffer is refused and that no call allocates heap memory.
 */
#include "platform/core/FloatChars.h"
#include "app/AllocationCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <typename T> std::string Ours(T value) {
    char text[64];
    auto [end, ec] = Engine::FloatToChars(text, text + sizeof text, value);
    EXPECT_EQ(ec, std::errc());
    // The end pointer sets the length, as no terminating zero is relied on.
    return std::string(text, end);
}

template <typename T> std::string Library(T value) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// Every power of two, the whole numbers the game shows, and floats spread over every exponent.
std::vector<float> Floats() {
    std::vector<float> values;
    // 2^-149 is the smallest subnormal float and 2^127 the largest power of two a float can hold.
    for (int e = -149; e <= 127; ++e)
        values.push_back(std::ldexp(1.0f, e));
    for (int i = 0; i <= 100000; ++i)
        values.push_back(static_cast<float>(i) / 10);
    // Walks the bit patterns of positive floats, stopping short of infinity at 0x7f800000. The odd
    // stride keeps changing the low mantissa bits, giving about 270000 values.
    for (uint32_t bits = 1; bits < 0x7f800000u; bits += 7919)
        values.push_back(std::bit_cast<float>(bits));
    // The size is fixed first because the loop appends to the same vector, and it goes by index
    // because growth would invalidate iterators.
    size_t n = values.size();
    for (size_t i = 0; i < n; ++i)
        values.push_back(-values[i]);
    return values;
}

TEST(FloatChars, FloatsMatchTheLibrary) {
    int mismatches = 0;
    for (float f : Floats()) {
        // The count rises only on a mismatch. All are counted, but just the first ten are printed.
        if (Ours(f) != Library(f) && ++mismatches <= 10)
            ADD_FAILURE() << Library(f) << " written as " << Ours(f);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatChars, DoublesMatchTheLibrary) {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.1, 1e23, 5e-324, 1.7976931348623157e308, 123456789012345678.0, 0.3};
    for (int i = 0; i < 50000; ++i) {
        // The mask clears the sign and the lowest exponent bit. The exponent can then never be all
        // ones, which rules out infinities and NaNs.
        double d = std::bit_cast<double>(random() & 0x7fefffffffffffffull);
        values.push_back(d);
        values.push_back(
            std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 80) - 40));
    }
    int mismatches = 0;
    for (double d : values) {
        if (Ours(d) != Library(d) && ++mismatches <= 10)
            ADD_FAILURE() << Library(d) << " written as " << Ours(d);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatChars, SpecialsAndSignsMatchTheLibrary) {
    for (double d :
         {0.0, -0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(Ours(d), Library(d));
        EXPECT_EQ(Ours(static_cast<float>(d)), Library(static_cast<float>(d)));
    }
}

TEST(FloatChars, FixedMatchesTheLibrary) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        // The cast to a signed type comes before the subtraction, which would otherwise wrap.
        // Dividing by 1024 is exact and produces true rounding ties, such as 512 / 1024 = 0.5 at
        // precision 0.
        double d = static_cast<double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 1024;
        if (i % 2) d = std::ldexp(static_cast<double>(random() % 1000000), -static_cast<int>(random() % 30));
        for (int precision : {0, 3, 6}) {
            char ours[512], library[512];
            auto a = Engine::FixedToChars(ours, ours + sizeof ours, d, precision);
            auto b = std::to_chars(library, library + sizeof library, d, std::chars_format::fixed, precision);
            ASSERT_EQ(std::string_view(ours, a.ptr), std::string_view(library, b.ptr)) << d;
        }
    }
}

TEST(FloatChars, TooSmallABufferIsRefused) {
    char text[4];
    // The shortest form, 1.25e-07, needs eight characters and the buffer has four. As with
    // std::to_chars, the returned pointer is then the end of the buffer.
    auto [end, ec] = Engine::FloatToChars(text, text + sizeof text, 1.25e-7f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, text + sizeof text);
    EXPECT_EQ(Engine::FixedToChars(text, text + sizeof text, 12.5, 3).ec, std::errc::value_too_large);
}

TEST(FloatChars, ReadingMatchesTheLibrary) {
    const char* cases[] = {"0",       "-0",        "12.5",
                           "-3.25e2", ".5",        "5.",
                           "1e",      "1e+",       "1e-3x",
                           "+1",      " 1",        "",
                           "-",       ".",         "e5",
                           "inf",     "-Infinity", "infin",
                           "nan",     "NaN(abc)x", "1e400",
                           "1e-400",  "4.9e-324",  "0x1p3",
                           "00012",   "1.5.2",     "123456789012345678901234567890"};
    for (std::string_view text : cases) {
        // Both start from the same odd value, so an input that fails must leave it untouched in
        // ours just as it does in the library's.
        double ours = 99, library = 99;
        auto a = Engine::FloatFromChars(text.data(), text.data() + text.size(), ours);
        auto b = std::from_chars(text.data(), text.data() + text.size(), library);
        EXPECT_EQ(a.ec, b.ec) << text;
        EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << text;
        // NaN never equals itself, so it is tested apart. Other results are compared as bits,
        // which tells -0 from 0.
        if (std::isnan(library))
            EXPECT_TRUE(std::isnan(ours)) << text;
        else
            EXPECT_EQ(std::bit_cast<uint64_t>(ours), std::bit_cast<uint64_t>(library)) << text;
    }
}

TEST(FloatChars, WrittenNumbersReadBack) {
    std::mt19937_64 random(3);
    for (int i = 0; i < 30000; ++i) {
        // This mask keeps the sign, unlike the one for writing, and still excludes infinities and
        // NaNs.
        double d = std::bit_cast<double>(random() & 0xffefffffffffffffull);
        char text[64];
        auto end = Engine::FloatToChars(text, text + sizeof text, d).ptr;
        double back = 0;
        // Reading must use up every character written, not stop early at a valid prefix.
        ASSERT_EQ(Engine::FloatFromChars(text, end, back).ptr, end);
        ASSERT_EQ(back, d) << std::string(text, end);
    }
}

TEST(FloatChars, NothingIsAllocated) {
    char text[64];
    double back = 0;
    // Counted as a difference, since the test framework has already allocated by now.
    uint64_t before = HeapAllocationCount();
    for (float f : {0.0f, 10.0f, 123456792.0f, 1.1e-30f, -3.4028235e38f}) {
        Engine::FloatToChars(text, text + sizeof text, f);
        Engine::FloatToChars(text, text + sizeof text, static_cast<double>(f) * 1.1);
        Engine::FixedToChars(text, text + sizeof text, f, 3);
        Engine::FloatFromChars(text, text + 10, back);
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
}

} // namespace
