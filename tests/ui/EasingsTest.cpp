/*
 * Checks the easing functions against exact or hand-worked values. Two main calling styles appear:
 * one takes elapsed time, start, change and duration, the other start, end and a progress from 0
 * to 1, with an overshoot where the curve has one. Confusing them can still compile, as the
 * arguments are all floats, but passes a change where an end is meant. A parameterised test covers
 * the ends of the first style, and the other tests pin the shapes in between.
 */
#include "ui/Easings.h"

#include <gtest/gtest.h>

namespace {

using TimeEase = float (*)(float t, float b, float c, float d);

// One curve for the parameterised test. The name becomes part of the test's name, so it may hold
// just letters, digits and underscores.
struct EndCase {
    const char* name;
    TimeEase ease;
};

class TimeBasedEases : public ::testing::TestWithParam<EndCase> {};

TEST_P(TimeBasedEases, StartAtBAndEndAtBPlusC) {
    TimeEase ease = GetParam().ease;
    // c is a change and not an end value: from 3 with a change of 5 the curve ends at 8, and from
    // -2 with -4 at -6. The second pair covers falling curves.
    EXPECT_NEAR(ease(0, 3, 5, 0.4f), 3.0f, 1e-5f);
    EXPECT_NEAR(ease(0.4f, 3, 5, 0.4f), 8.0f, 1e-5f);
    EXPECT_NEAR(ease(0, -2, -4, 2), -2.0f, 1e-5f);
    EXPECT_NEAR(ease(2, -2, -4, 2), -6.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Easings, TimeBasedEases,
                         ::testing::Values(EndCase{"QuadEaseOut", &Easings::QuadEaseOut},
                                           EndCase{"QuadEaseInOut", &Easings::QuadEaseInOut},
                                           EndCase{"QuadEaseIn", &Easings::QuadEaseIn},
                                           EndCase{"ExpoEaseOut", &Easings::ExpoEaseOut},
                                           EndCase{"ExpoEaseIn", &Easings::ExpoEaseIn},
                                           EndCase{"BackEaseOut", &Easings::BackEaseOut},
                                           EndCase{"BackEaseIn", &Easings::BackEaseIn}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Easings, QuadEaseOutValuesTheFadesRelyOn) {
    // The ends are compared exactly, without a tolerance. At half time, 1 - 0.5^2 gives 0.75.
    EXPECT_EQ(Easings::QuadEaseOut(0, 2, 6, 0.3f), 2.0f);
    EXPECT_EQ(Easings::QuadEaseOut(0.3f, 2, 6, 0.3f), 8.0f);
    EXPECT_EQ(Easings::QuadEaseOut(0.15f, 0, 1, 0.3f), 0.75f);
    // A fade that stops at the last frame before its end stays just short of full.
    float nearlyDone = Easings::QuadEaseOut(0.39f, 0, 1, 0.4f);
    // 0.39 / 0.4 is 0.975, and 1 - 0.025^2 is 0.999375.
    EXPECT_LT(nearlyDone, 1.0f);
    EXPECT_NEAR(nearlyDone, 0.999375f, 1e-5f);
}

TEST(Easings, QuadEaseInOutMeetsAtTheMiddleAndShapesBothHalves) {
    EXPECT_FLOAT_EQ(Easings::QuadEaseInOut(1, 10, 4, 2), 12.0f); // u = 1 takes the second branch
    // u counts in halves of the duration, so 0.5 s of 2 gives u = 0.5 and 0.5 * 0.5^2 = 0.125. The
    // second half mirrors the first: 1 - 0.125 = 0.875.
    EXPECT_FLOAT_EQ(Easings::QuadEaseInOut(0.5f, 0, 1, 2), 0.125f);
    EXPECT_FLOAT_EQ(Easings::QuadEaseInOut(1.5f, 0, 1, 2), 0.875f);
}

TEST(Easings, EaseOutBackPopInOvershootsThenSettles) {
    EXPECT_FLOAT_EQ(Easings::easeOutBack(0, 1, 0, 1.5f), 0.0f);
    EXPECT_FLOAT_EQ(Easings::easeOutBack(0, 1, 1, 1.5f), 1.0f);
    float peak = 0, peakAt = 0;
    // Samples the curve in steps of 0.001 and keeps the first of the highest values, which locates
    // the peak without needing its formula.
    for (int i = 0; i <= 1000; ++i) {
        float val = i / 1000.0f;
        float v = Easings::easeOutBack(0, 1, val, 1.5f);
        if (v > peak) peak = v, peakAt = val;
    }
    EXPECT_GT(peak, 1.19f);
    EXPECT_LT(peak, 1.20f);
    EXPECT_NEAR(peakAt, 0.52f, 0.01f);
    // The curve is flat around its peak, so the value at 0.5, about 0.02 earlier, is within 0.002
    // of it.
    EXPECT_NEAR(Easings::easeOutBack(0, 1, 0.5f, 1.5f), peak, 0.002f);
    // Past the end it keeps growing, so callers stop at val = 1.
    EXPECT_GT(Easings::easeOutBack(0, 1, 1.5f, 1.5f), 1.0f);
    EXPECT_GT(Easings::easeOutBack(0, 1, 2, 1.5f), Easings::easeOutBack(0, 1, 1.5f, 1.5f));
    // No overshoot is a plain cubic ease-out: 1 - (1 - val)^3.
    EXPECT_FLOAT_EQ(Easings::easeOutBack(2, 4, 0.5f, 0), 2 + 2 * 0.875f);
}

TEST(Easings, ExponentialEndsAreExact) {
    // The plain curve 1 - 2^(-10t/d) is still 1/1024 short at t = d, so the exact comparisons
    // require the ends to be treated apart. Halfway, 2^-5 is the 1/32 that remains.
    EXPECT_EQ(Easings::ExpoEaseOut(0.7f, 1.25f, 3.5f, 0.7f), 1.25f + 3.5f);
    EXPECT_EQ(Easings::ExpoEaseIn(0, 1.25f, 3.5f, 0.7f), 1.25f);
    EXPECT_FLOAT_EQ(Easings::ExpoEaseOut(0.5f, 0, 1, 1), 1 - 1 / 32.0f);
    EXPECT_FLOAT_EQ(Easings::ExpoEaseIn(0.5f, 0, 1, 1), 1 / 32.0f);
}

TEST(Easings, BackEasesOvershootOnTheirOwnSide) {
    // The ease-in dips below its start early on and the ease-out passes its end late, so a value
    // driven by them leaves its range for a while.
    EXPECT_LT(Easings::BackEaseIn(0.2f, 0, 1, 1), 0.0f);
    EXPECT_GT(Easings::BackEaseOut(0.8f, 0, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(Easings::QuadEaseIn(0.5f, 0, 1, 1), 0.25f);
}

TEST(Easings, EaseOutBackNormalisedFormRunsFromZeroToOne) {
    // Unlike easeOutBack, this form takes just the progress and the overshoot and returns a
    // fraction that the caller has to scale.
    EXPECT_FLOAT_EQ(Easings::EaseOutBack(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(Easings::EaseOutBack(1, 1), 1.0f);
    EXPECT_GT(Easings::EaseOutBack(0.6f, 1), 1.0f);
    // With no overshoot it is the cubic ease-out too.
    EXPECT_FLOAT_EQ(Easings::EaseOutBack(0.5f, 0), 0.875f);
}

TEST(Easings, BounceTouchesTheEndAtEachSplitAndFinishesThere) {
    EXPECT_FLOAT_EQ(Easings::easeOutBounce(2, 6, 0), 2.0f);
    EXPECT_FLOAT_EQ(Easings::easeOutBounce(2, 6, 1), 6.0f);
    // The value is back at the end at these three splits. Sampling just before and right at a
    // split shows that the neighbouring arcs meet without a jump.
    for (float split : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        EXPECT_NEAR(Easings::easeOutBounce(0, 1, split - 1e-4f), 1.0f, 1e-3f) << split;
        EXPECT_NEAR(Easings::easeOutBounce(0, 1, split), 1.0f, 1e-3f) << split;
    }
    // Each bounce dips less than the one before.
    EXPECT_NEAR(Easings::easeOutBounce(0, 1, 1.5f / 2.75f), 0.75f, 1e-5f);
    // Midway between splits the dips are 1/4, 1/16 and 1/64, so a bounce has a quarter of the
    // depth of the previous one.
    EXPECT_NEAR(Easings::easeOutBounce(0, 1, 2.25f / 2.75f), 0.9375f, 1e-5f);
    EXPECT_NEAR(Easings::easeOutBounce(0, 1, 2.625f / 2.75f), 0.984375f, 1e-5f);
}

} // namespace
