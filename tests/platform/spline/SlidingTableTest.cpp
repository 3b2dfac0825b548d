#include "platform/spline/SlidingTable.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Engine;

namespace {

// Slides of every size against a deque doing the same, through several runs out of room.
TEST(SlidingTable, SlidesKeepTheElementsBehindTheDroppedOnes) {
    for (size_t step : {1u, 3u, 7u}) {
        SCOPED_TRACE(step);
        SlidingTable<int> table;
        std::deque<int> expected;
        table.resize(10);
        expected.resize(10);
        int next = 1;
        for (size_t i = 0; i < 10; ++i)
            table[i] = expected[i] = next++;
        for (int round = 0; round < 30; ++round) {
            table.Slide(step);
            for (size_t k = 0; k < step; ++k) {
                expected.pop_front();
                expected.push_back(0);
            }
            for (size_t k = 10 - step; k < 10; ++k)
                table[k] = expected[k] = next++;
            ASSERT_EQ(table.size(), 10u);
            for (size_t k = 0; k < 10; ++k)
                ASSERT_EQ(table[k], expected[k]) << "round " << round << " element " << k;
            EXPECT_EQ(table.end() - table.begin(), 10);
            EXPECT_EQ(table.back(), expected.back());
        }
    }
}

TEST(SlidingTable, ResizeKeepsTheFirstElementsAndZeroesNewOnes) {
    SlidingTable<int> table;
    table.resize(4);
    for (size_t i = 0; i < 4; ++i)
        table[i] = static_cast<int>(i) + 1;
    table.Slide(1); // 2 3 4 and an unset one
    table[3] = 9;
    table.resize(9); // past the store: moved back and grown
    const int grown[] = {2, 3, 4, 9, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(table[i], grown[i]) << i;
    table.resize(2);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.back(), 3);
    table.Slide(5); // more than it holds: nothing is kept
    EXPECT_EQ(table.size(), 2u);
    table.resize(0);
    EXPECT_TRUE(table.empty());
}

} // namespace
