#include <gtest/gtest.h>

#include "platform/app/FrameClock.h"

namespace veldar {
namespace {

constexpr std::uint64_t HZ = 1000;  // counter ticks a second

TEST(FrameClock, MeasuredStepsFollowTheCounterWithinTheClamp) {
    FrameClock clock(0, true);
    EXPECT_DOUBLE_EQ(clock.next_dt(5000, HZ), 1.0 / 60.0);  // nothing to measure from yet
    EXPECT_DOUBLE_EQ(clock.next_dt(5020, HZ), 0.020);
    EXPECT_DOUBLE_EQ(clock.next_dt(9000, HZ), MAX_FRAME_DT);  // a stall
    EXPECT_DOUBLE_EQ(clock.next_dt(9016, HZ), 0.016);          // measured from the stalled frame

    FrameClock opened(0, true);
    opened.restart(1000);  // the window opened here
    EXPECT_DOUBLE_EQ(opened.next_dt(1050, HZ), 0.050);
}

TEST(FrameClock, FixedAndWindowlessStepsIgnoreTheCounter) {
    FrameClock fixed(0.25, true);
    fixed.restart(1000);
    EXPECT_DOUBLE_EQ(fixed.next_dt(1001, HZ), 0.25);  // exact, even beyond the clamp
    EXPECT_DOUBLE_EQ(fixed.next_dt(9000, HZ), 0.25);

    FrameClock windowless(0, false);
    windowless.restart(1000);
    EXPECT_DOUBLE_EQ(windowless.next_dt(1500, HZ), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(windowless.next_dt(1501, HZ), 1.0 / 60.0);
}

}  // namespace
}  // namespace veldar
