/*
 * Checks the easing curves in two ways. Each curve must start at 0, end at 1 and clamp progress
 * outside that range, while a table of known points pins the shape of selected curves. A last test
 * makes sure that the curves meant to overshoot really do.
 */
#include "platform/sequence/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Engine;

namespace {

// The parameter is a plain int because Range counts from 0 up to, but not including, kEaseCount. A
// curve is covered only if its enum value lies in that range.
class EveryEase : public ::testing::TestWithParam<int> {};

TEST_P(EveryEase, StartsAtZeroAndEndsAtOneWithoutJumps) {
    Ease ease = static_cast<Ease>(GetParam());
    EXPECT_EQ(Evaluate(ease, 0), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1), 1.0f);
    // The formulas themselves meet the endpoints: no jump where the exact values take over.
    EXPECT_NEAR(Evaluate(ease, 1e-6f), 0.0f, 2e-3f);
    // The tolerance leaves room for exponential curves, whose usual formula starts at 2^-10, about
    // 0.001, rather than at 0.
    EXPECT_NEAR(Evaluate(ease, 1 - 1e-6f), 1.0f, 2e-3f);
    // Progress outside the leg is clamped.
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Ease, EveryEase, ::testing::Range(0, kEaseCount));

struct Point {
    Ease ease;
    float t;
    float expected;
};

class EasePoints : public ::testing::TestWithParam<Point> {};

// For example, InOutCubic at 0.75 is 1 - (2 * 0.25)^3 / 2 = 0.9375, and OutBounce first touches 1
// at t = 1 / 2.75.
TEST_P(EasePoints, MatchTheCurve) {
    const Point p = GetParam();
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Ease, EasePoints,
    ::testing::Values(Point{Ease::Linear, 0.3f, 0.3f}, Point{Ease::InQuad, 0.5f, 0.25f},
                      Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
                      Point{Ease::InOutQuad, 0.5f, 0.5f}, Point{Ease::InCubic, 0.5f, 0.125f},
                      Point{Ease::OutCubic, 0.5f, 0.875f}, Point{Ease::InOutCubic, 0.75f, 0.9375f},
                      Point{Ease::InSine, 0.5f, 0.29289f}, Point{Ease::OutSine, 0.5f, 0.70711f},
                      Point{Ease::InOutSine, 0.5f, 0.5f}, Point{Ease::InOutExpo, 0.5f, 0.5f},
                      Point{Ease::InOutCirc, 0.5f, 0.5f}, Point{Ease::InOutElastic, 0.5f, 0.5f},
                      Point{Ease::InOutBounce, 0.5f, 0.5f}, Point{Ease::OutBounce, 1 / 2.75f, 1.0f},
                      // Back curves overshoot by about 10% on their way.
                      Point{Ease::InBack, 0.5f, -0.0876975f}, Point{Ease::OutBack, 0.5f, 1.0876975f}));

TEST(Ease, ElasticAndBackLeaveTheUnitRangeAndComeBack) {
    // Both begin on the far side of their limit, so the checks pass only if a sampled value goes
    // beyond it.
    float highest = 0, lowest = 1;
    for (int i = 1; i < 100; ++i) {
        highest = std::max(highest, Evaluate(Ease::OutElastic, i / 100.0f));
        lowest = std::min(lowest, Evaluate(Ease::InBack, i / 100.0f));
    }
    EXPECT_GT(highest, 1.3f);
    EXPECT_LT(lowest, -0.09f);
}

} // namespace
