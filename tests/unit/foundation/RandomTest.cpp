/*
 * Checks the seeded generator for repeatability, range and even spread, and the scripted one for
 * replaying given draws exactly.
 */
#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace veldar {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.real();
        EXPECT_EQ(x, b.real());
        if (x != c.real()) differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RealsStayInHalfOpenUnitRangeAndSpreadEvenly) {
    Random r(7);
    std::array<int, 10> buckets{};
    for (int i = 0; i < 100000; ++i) {
        const double x = r.real();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        // The range checks above come first: x below 1 keeps the index at 9 or less.
        ++buckets[static_cast<std::size_t>(x * 10)];
    }
    // 100000 draws over 10 buckets average 10000 each.
    for (int count : buckets) EXPECT_NEAR(count, 10000, 500);
}

TEST(Random, PickCoversEveryIndexAndHandlesEmpty) {
    Random r(3);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 1000; ++i) ++seen[r.pick_index(5)];
    for (int count : seen) EXPECT_GT(count, 100);
    EXPECT_EQ(r.pick_index(0), 0u);
}

TEST(ScriptedRandom, ReplaysDrawsAndMapsPicks) {
    ScriptedRandom r{0.25, 0.999, 0.5};
    EXPECT_EQ(r.real(), 0.25);
    // 0.999 * 3 = 2.997, cut to 2; below, 0.5 * 4 = 2 picks 'c'.
    EXPECT_EQ(r.pick_index(3), 2u);
    const std::vector<char> items{'a', 'b', 'c', 'd'};
    EXPECT_EQ(r.pick(items), 'c');
    EXPECT_EQ(r.taken(), 3u);
    // The three scripted values are used up.
    EXPECT_THROW(r.real(), std::logic_error);
}

}  // namespace
}  // namespace veldar
