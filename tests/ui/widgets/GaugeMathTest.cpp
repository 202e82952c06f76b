/*
 * Checks the number rules behind a gauge: its danger level and ring, the preview of a coming
 * change, the dot that shows it and the heartbeat. The preview feeds the dot, so the dot cases
 * build their input with preview_for, while heartbeat_scale takes the result of danger_of.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/widgets/GaugeMath.h"

namespace veldar::gauge {
namespace {

TEST(GaugeMath, DangerStartsBelowEighteen) {
    EXPECT_FLOAT_EQ(danger_of(18.0f), 0.0f);
    EXPECT_FALSE(in_danger(18.0f));
    // Danger is the missing part of 18: at 17 it is (18 - 17) / 18, about 0.056. Values below zero
    // stay at 1.
    EXPECT_NEAR(danger_of(17.0f), 1.0f / 18.0f, 1e-6);
    EXPECT_TRUE(in_danger(17.0f));
    EXPECT_FLOAT_EQ(danger_of(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(danger_of(-5.0f), 1.0f);
    EXPECT_FLOAT_EQ(danger_of(60.0f), 0.0f);
}

TEST(GaugeMath, RingByValue) {
    struct Case {
        float value;
        Ring ring;
        int lip;
    };
    const std::vector<Case> cases = {{18, Ring::Accent, 6}, {17, Ring::Crimson, 6}, {15, Ring::Crimson, 6},
                                     {84, Ring::Accent, 6}, {85, Ring::Gold, 7},    {100, Ring::Gold, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(ring_for(c.value).ring, c.ring) << c.value;
        EXPECT_EQ(ring_for(c.value).lip, c.lip) << c.value;
    }
}

TEST(GaugeMath, PreviewNeverTellsTheSign) {
    struct Case {
        int delta;
        float progress;
        float strength;
        float shown;
    };
    // Only the size of the delta counts: up to 10 gives 0.55, from 11 on 1.0. Progress below 0.05
    // shows nothing, and 1.7 is cut to 1.
    const std::vector<Case> cases = {
        {-10, 0.5f, 0.55f, 0.5f}, {10, 0.5f, 0.55f, 0.5f}, {-11, 0.5f, 1.0f, 0.5f}, {11, 0.5f, 1.0f, 0.5f},
        {0, 0.9f, 0.0f, 0.0f},    {5, 0.04f, 0.0f, 0.0f},  {5, 0.05f, 0.55f, 0.05f}, {30, 1.7f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const Preview p = preview_for(c.delta, c.progress);
        EXPECT_FLOAT_EQ(p.strength, c.strength) << c.delta << " @ " << c.progress;
        EXPECT_FLOAT_EQ(p.progress, c.shown) << c.delta << " @ " << c.progress;
    }
}

TEST(GaugeMath, StrongDotPulsesWeakDotStaysSteady) {
    const Preview weak = preview_for(10, 1.0f);
    const Preview strong = preview_for(-11, 1.0f);
    // At 0.157 s the strong dot is 12 % larger (1.25 to 1.4), so an equal weak scale at that
    // moment means no pulse.
    EXPECT_FLOAT_EQ(dot_target(weak, 0.0f).scale, dot_target(weak, 0.157f).scale);
    EXPECT_NEAR(dot_target(weak, 0.3f).scale, 0.68f, 1e-6);
    EXPECT_NEAR(dot_target(strong, 0.0f).scale, 1.25f, 1e-6);
    EXPECT_NEAR(dot_target(strong, 0.157f).scale, 1.25f * 1.12f, 1e-3);
    EXPECT_FLOAT_EQ(dot_target(strong, 0.0f).glow_share, 0.75f);
    EXPECT_FLOAT_EQ(dot_target(weak, 0.0f).glow_share, 0.35f);
    const DotTarget none = dot_target(preview_for(0, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(none.opacity, 0.0f);
    EXPECT_GE(none.scale, 0.05f);
}

TEST(GaugeMath, HeartbeatIsStrongestAtZero) {
    const float quarter = static_cast<float>(M_PI) / 16.0f;  // sin(8 t) = 1
    EXPECT_NEAR(heartbeat_scale(danger_of(0.0f), quarter), 1.055f, 1e-5);
    EXPECT_NEAR(heartbeat_scale(danger_of(17.0f), quarter), 1.0f + 0.055f / 18.0f, 1e-5);
}

}  // namespace
}  // namespace veldar::gauge
