/*
 * Puts one PillarMeter into a widget tree, feeds it values and previews, and compares its ring,
 * number, medallion, flash and dot with exact expected numbers. Setters take effect on the logical
 * value at once, while the drawn value, the bounce and the fades move only as frames are stepped,
 * so tests read some properties right after a call and others after run(). A delta of 0 makes the
 * drawn value jump without a drain, which the tests use to set a starting point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetFixture.h"
#include "ui/kit/Palette.h"
#include "ui/widgets/PillarMeter.h"

namespace veldar::testing {
namespace {

class PillarMeterTest : public WidgetTest {
protected:
    PillarMeter* meter = nullptr;
    void SetUp() override {
        meter = &tree.root().add<PillarMeter>("Meter_fans", content());
        meter->set_rect(100, 20, 150, 128);
        meter->setup("fans");
        step();
    }
    Color ring() const { return meter->ring()->style->border_color; }
};

// The cases sit on both sides of each limit: 17 is crimson and 18 takes the accent, 84 keeps the
// accent and 85 turns gold with a lip of 7 instead of 6. Input outside 0 to 100 is clamped first,
// so 150 reads as 100 and -5 as 0.
TEST_F(PillarMeterTest, RingFollowsTheValueAndValuesAreClamped) {
    struct Case {
        int value;
        Color ring;
        float lip;
        float shown;
    };
    const Color accent = meter->accent_color().scaled(0.65f, 0.85f);
    const std::vector<Case> cases = {
        {18, accent, 6, 18}, {17, COL_CRIMSON, 6, 17}, {85, COL_GOLD, 7, 85},
        {84, accent, 6, 84}, {150, COL_GOLD, 7, 100}, {-5, COL_CRIMSON, 6, 0},
    };
    for (const auto& c : cases) {
        meter->set_value_animated(c.value, 0);
        EXPECT_EQ(ring(), c.ring) << c.value;
        EXPECT_FLOAT_EQ(meter->ring()->style->border.bottom, c.lip) << c.value;
        EXPECT_FLOAT_EQ(meter->current_value(), c.shown) << c.value;
        EXPECT_FLOAT_EQ(meter->displayed_value(), c.shown) << c.value;
    }
    // Reached by a rise, 15 is still crimson.
    meter->set_value_animated(10, 0);
    meter->set_value_animated(15, 5);
    EXPECT_EQ(ring(), COL_CRIMSON);
    EXPECT_EQ(meter->accent_color(), Color::hex("E06D44"));
}

// One loss is followed through its whole course, then a gain shows the opposite colours and a
// medallion that swells to 1.26 instead of shrinking to 0.82.
TEST_F(PillarMeterTest, ChangeBouncesFlashesFloatsItsNumberAndDrains) {
    meter->set_value_animated(60, 0);
    meter->set_value_animated(30, -30);
    EXPECT_EQ(meter->number()->text(), "-30");
    EXPECT_EQ(meter->number()->color, Color::hex("FF7575"));
    EXPECT_NEAR(meter->medallion()->scale.x, 0.82f, 1e-4);
    EXPECT_FLOAT_EQ(meter->flash_value(), 1);
    EXPECT_EQ(meter->icon()->effect->get("flash_color")->v[0], COL_CRIMSON.r);
    EXPECT_FLOAT_EQ(meter->displayed_value(), 60);
    run(0.25);
    EXPECT_GT(meter->displayed_value(), 30.5f);
    EXPECT_LT(meter->displayed_value(), 45);
    // The flash falls linearly by 2.4 per second: 1 - 0.6 leaves 0.4 here, and it reaches 0 after
    // about 0.42 s, before the check at 0.65 s.
    EXPECT_NEAR(meter->flash_value(), 1 - 2.4f * 0.25f, 1e-4);
    run(0.4);
    EXPECT_NEAR(meter->displayed_value(), 30, 0.3f);
    EXPECT_NEAR(meter->icon()->effect->get_float("fill_level"), meter->displayed_value() / 100, 1e-5);
    EXPECT_FLOAT_EQ(meter->flash_value(), 0);
    run(0.6);
    EXPECT_NEAR(meter->number()->opacity(), 0, 1e-4);
    EXPECT_NEAR(meter->number()->position.y, -24, 0.5f);

    meter->set_value_animated(38, 8);
    EXPECT_EQ(meter->number()->text(), "+8");
    EXPECT_EQ(meter->number()->color, Color::hex("72FFB6"));
    EXPECT_NEAR(meter->medallion()->scale.x, 1.26f, 1e-4);
    EXPECT_FLOAT_EQ(meter->number()->opacity(), 1);
}

TEST_F(PillarMeterTest, BouncePausesTheHeartbeat) {
    meter->set_value_animated(0, 0);
    run(0.3);
    // Starting at 1, the maximum over 120 frames catches the crest of the beat, 1 + 0.055.
    float widest = 1;
    for (int i = 0; i < 120; ++i) {
        step();
        widest = std::max(widest, meter->medallion()->scale.x);
    }
    EXPECT_NEAR(widest, 1.055f, 0.002f);

    meter->play_orb_impact(false);
    EXPECT_NEAR(meter->medallion()->scale.x, 0.78f, 1e-4);
    step();
    EXPECT_TRUE(meter->is_bouncing());
    // During the elastic return the heartbeat leaves the scale alone.
    const float during = meter->medallion()->scale.x;
    // The right-hand side is the scale the beat would give at this moment; a clear difference
    // shows that the bounce alone is setting it.
    EXPECT_GT(std::fabs(during - (1 + 0.055f * std::sin(8 * static_cast<float>(tree.time())))), 0.01f);
    run(0.5);
    EXPECT_FALSE(meter->is_bouncing());
    step();
    EXPECT_NE(meter->medallion()->scale.x, 1.0f);

    // Out of danger there is no heartbeat.
    meter->set_value_animated(18, 0);
    run(0.2);
    EXPECT_FLOAT_EQ(meter->medallion()->scale.x, 1.0f);
}

// Size is told in two steps: 11 gives an enlarged dot with a 0.75 glow, while 10 gives a 0.68 dot
// with a 0.35 glow. Progress as low as 0.04 yields no strength at all.
TEST_F(PillarMeterTest, PreviewDotShowsHowMuchButNotWhichWay) {
    meter->set_preview(-11, 1.0f);
    run(0.6);
    const float strong = meter->dot()->opacity();
    EXPECT_NEAR(strong, 1, 0.01f);
    EXPECT_GT(meter->dot()->scale.x, 1.0f);
    EXPECT_NEAR(meter->dot_glow()->opacity(), strong * 0.75f, 1e-4);

    meter->set_preview(10, 1.0f);
    run(0.6);
    EXPECT_NEAR(meter->dot()->scale.x, 0.68f, 0.01f);
    EXPECT_NEAR(meter->dot_glow()->opacity(), meter->dot()->opacity() * 0.35f, 1e-4);
    meter->set_preview(-10, 1.0f);
    EXPECT_FLOAT_EQ(meter->preview().strength, 0.55f);

    meter->set_preview(5, 0.04f);
    EXPECT_FLOAT_EQ(meter->preview().strength, 0);
    run(0.6);
    EXPECT_LT(meter->dot()->opacity(), 0.01f);
    meter->set_preview(0, 0);
    EXPECT_FLOAT_EQ(meter->preview().progress, 0);
}

// The expected x is the meter's left edge plus half its width of 150; y is its top edge plus fixed
// offsets, 83 in total.
TEST_F(PillarMeterTest, MedallionCentreIsInScreenCoordinates) {
    const Vec2 c = meter->get_medallion_global_center();
    EXPECT_NEAR(c.x, 100 + 75, 1e-3);
    EXPECT_NEAR(c.y, 20 + 22 + 41, 1e-3);
}

}  // namespace
}  // namespace veldar::testing
