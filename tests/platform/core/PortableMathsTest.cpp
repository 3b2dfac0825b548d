/*
 * Tests the engine's own float maths functions for accuracy, edge values and reach. Ordinary
 * inputs are allowed a distance of one ulp from the reference, while edge values, the joint sine
 * and cosine, and lookups by C library name must match bit for bit. A shared ramp of inputs feeds
 * the dense comparisons. The last test asks the dynamic linker for the C library's names and
 * expects the engine's functions behind them.
 */
#include "platform/core/PortableMaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Pairs a float function with its double reference and the range to test. For asin and acos the
// range is their whole domain, -1 to 1.
struct OneArgument {
    const char* name;
    float (*portable)(float);
    double (*exact)(double);
    float from, to;
};

const OneArgument kFunctions[] = {
    {"sin", Engine::PortableSin, [](double x) { return std::sin(x); }, -50, 50},
    {"cos", Engine::PortableCos, [](double x) { return std::cos(x); }, -50, 50},
    {"tan", Engine::PortableTan, [](double x) { return std::tan(x); }, -4, 4},
    {"asin", Engine::PortableAsin, [](double x) { return std::asin(x); }, -1, 1},
    {"acos", Engine::PortableAcos, [](double x) { return std::acos(x); }, -1, 1},
    {"atan", Engine::PortableAtan, [](double x) { return std::atan(x); }, -30, 30},
};

// Floats in order as integers, so the distance of two is in ulps.
std::int64_t Ordinal(float f) {
    // A float's bits, read as an integer, rise with its value when positive, but negative floats
    // have the sign bit set and run backwards. Negating the magnitude puts them in order below
    // zero: the smallest negative float maps to -1 and both zeros map to 0.
    auto i = std::bit_cast<std::int32_t>(f);
    return i < 0 ? -static_cast<std::int64_t>(i & 0x7fffffff) : i;
}

std::int64_t Ulps(float a, float b) {
    // The ordinals are 64 bits wide because the distance between large floats of opposite sign
    // does not fit in 32. As both zeros share an ordinal, a wrong zero sign goes unseen here and
    // needs a bit comparison.
    return std::abs(Ordinal(a) - Ordinal(b));
}

// A ramp through the range plus small magnitudes near zero, where the series start.
template <typename F> void ForInputs(float from, float to, F&& f) {
    constexpr int kSteps = 200000;
    // Both ends are included and each step calls f twice, making 400,002 inputs. For a range of
    // -50 to 50 the steps are 0.0005 apart.
    for (int i = 0; i <= kSteps; ++i) {
        float x = from + (to - from) * static_cast<float>(i) / kSteps;
        f(x);
        // Shrinks the same ramp ten thousand times, so a range up to 50 also gives a dense set of
        // values within 0.005 of zero.
        f(x * 1e-4f);
    }
}

TEST(PortableMaths, EachFunctionIsWithinAnUlpOfTheExactValue) {
    for (const OneArgument& fn : kFunctions) {
        int off = 0;
        ForInputs(fn.from, fn.to, [&](float x) {
            float got = fn.portable(x), want = static_cast<float>(fn.exact(x));
            // In a lambda, a failed ASSERT returns from that one call only, so the rest of the
            // ramp is still tested. It also needs the lambda to return void.
            ASSERT_LE(Ulps(got, want), 1) << fn.name << "(" << x << ") = " << got << ", not " << want;
            // Counts every result that is not the reference exactly, even where it passes the
            // one-ulp check. At most 19 of a function's 400,002 inputs may differ.
            off += got != want;
        });
        // The reference is itself rounded twice, so a few ties may land an ulp apart.
        EXPECT_LT(off, 20) << fn.name;
    }
}

TEST(PortableMaths, Atan2IsWithinAnUlpInEveryQuadrant) {
    // Two values of each sign, one small and one larger, are used first as x and then as y. With
    // the ramp crossing zero, this reaches all four quadrants and ratios on both sides of 1.
    for (float x : {3.0f, 0.25f, -0.25f, -3.0f}) {
        ForInputs(-40, 40, [&](float y) {
            float got = Engine::PortableAtan2(y, x), want = static_cast<float>(std::atan2(y, x));
            ASSERT_LE(Ulps(got, want), 1) << "atan2(" << y << ", " << x << ")";
            got = Engine::PortableAtan2(x, y), want = static_cast<float>(std::atan2(x, y));
            ASSERT_LE(Ulps(got, want), 1) << "atan2(" << x << ", " << y << ")";
        });
    }
}

TEST(PortableMaths, EdgeValuesAreTheOnesTheCLibraryGives) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Halving changes only the exponent, so half carries no rounding of its own and can be
    // compared by bits.
    const float pi = 3.14159265f, half = pi / 2;
    struct Case {
        float got, want;
    };
    const Case cases[] = {
        {Engine::PortableSin(-0.0f), -0.0f},
        {Engine::PortableTan(-0.0f), -0.0f},
        {Engine::PortableAtan(-0.0f), -0.0f},
        {Engine::PortableAsin(-0.0f), -0.0f},
        {Engine::PortableCos(0.0f), 1},
        {Engine::PortableAsin(1), half},
        {Engine::PortableAsin(-1), -half},
        {Engine::PortableAcos(1), 0},
        {Engine::PortableAcos(-1), pi},
        {Engine::PortableAtan(inf), half},
        {Engine::PortableAtan(-inf), -half},
        {Engine::PortableAtan2(0.0f, 0.0f), 0.0f},
        {Engine::PortableAtan2(-0.0f, 0.0f), -0.0f},
        {Engine::PortableAtan2(0.0f, -0.0f), pi},
        {Engine::PortableAtan2(-0.0f, -1), -pi},
        {Engine::PortableAtan2(2, 0.0f), half},
        {Engine::PortableAtan2(-2, -0.0f), -half},
        {Engine::PortableAtan2(inf, inf), pi / 4},
        {Engine::PortableAtan2(-inf, -inf), -2.35619449f},
        {Engine::PortableAtan2(1, -inf), pi},
        {Engine::PortableAtan2(-1, inf), -0.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(cases[i].got), std::bit_cast<std::uint32_t>(cases[i].want))
            << "case " << i << ": " << cases[i].got << " for " << cases[i].want;
    // These are checked with isnan, since a NaN has many bit patterns and equals nothing, itself
    // included. They cover infinite angles, asin and acos arguments beyond 1, and NaN passed in.
    for (float bad : {Engine::PortableSin(inf), Engine::PortableCos(-inf), Engine::PortableTan(inf),
                      Engine::PortableAsin(1.5f), Engine::PortableAcos(-1.01f), Engine::PortableSin(nan),
                      Engine::PortableAtan2(nan, 1), Engine::PortableAtan(nan)})
        EXPECT_TRUE(std::isnan(bad));
}

// One reduction for both: the same bits as the two functions apart, at the edges and far out too.
TEST(PortableMaths, SinCosGivesTheBitsOfSinAndCos) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The inputs take in both zeros, subnormals, angles far beyond one turn, and infinities and
    // NaN, for which even the NaN's bits must agree.
    for (float x :
         {0.0f, -0.0f, 1e-40f, -1e-40f, 0.5f, -2.5f, 3.1415927f, 1e5f, -3e7f, 1e30f, inf, -inf, nan}) {
        // Starting s at 1 makes a sine left unwritten show for a zero input, where the result
        // should be zero.
        float s = 1, c = 1;
        Engine::PortableSinCos(x, s, c);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(Engine::PortableSin(x))) << x;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c), std::bit_cast<std::uint32_t>(Engine::PortableCos(x))) << x;
    }
    ForInputs(-60, 60, [](float x) {
        float s, c;
        Engine::PortableSinCos(x, s, c);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(Engine::PortableSin(x))) << x;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(c), std::bit_cast<std::uint32_t>(Engine::PortableCos(x))) << x;
    });
}

// The point of these functions: every caller, the physics library's shared code among them,
// reaches them under the C library's names rather than the C library's own.
TEST(PortableMaths, TheCLibraryNamesResolveToThem) {
    struct Named {
        const char* name;
        float (*portable)(float);
    };
    for (Named fn : {Named{"sinf", Engine::PortableSin}, Named{"cosf", Engine::PortableCos},
                     Named{"tanf", Engine::PortableTan}, Named{"asinf", Engine::PortableAsin},
                     Named{"acosf", Engine::PortableAcos}, Named{"atanf", Engine::PortableAtan}}) {
        // RTLD_DEFAULT searches the program and its loaded libraries in the usual order and
        // returns the first definition, so this finds what a library calling the name would
        // normally be bound to.
        auto found = reinterpret_cast<float (*)(float)>(dlsym(RTLD_DEFAULT, fn.name));
        ASSERT_NE(found, nullptr) << fn.name;
        // The range goes beyond 1 on purpose for every name, so asinf and acosf are also compared
        // on arguments outside their domain.
        ForInputs(-7, 7, [&](float x) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(found(x)), std::bit_cast<std::uint32_t>(fn.portable(x)))
                << fn.name << "(" << x << ")";
        });
    }
    auto atan2 = reinterpret_cast<float (*)(float, float)>(dlsym(RTLD_DEFAULT, "atan2f"));
    // sincosf is an extension rather than standard C. It returns its results through two pointers,
    // hence the separate signature.
    auto sincos = reinterpret_cast<void (*)(float, float*, float*)>(dlsym(RTLD_DEFAULT, "sincosf"));
    ASSERT_NE(atan2, nullptr);
    ASSERT_NE(sincos, nullptr);
    ForInputs(-7, 7, [&](float x) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(atan2(x, 0.6f)),
                  std::bit_cast<std::uint32_t>(Engine::PortableAtan2(x, 0.6f)));
        float s, c;
        sincos(x, &s, &c);
        // Compared with the separate functions, not with PortableSinCos, so the library name is
        // tied directly to the same sine and cosine bits.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(Engine::PortableSin(x)));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(c), std::bit_cast<std::uint32_t>(Engine::PortableCos(x)));
    });
}

} // namespace
