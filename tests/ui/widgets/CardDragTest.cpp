#include <gtest/gtest.h>

#include <vector>

#include "ui/widgets/CardDrag.h"

namespace veldar::card_drag {
namespace {

TEST(CardDrag, OffsetIsClampedToTheCardsReach) {
    EXPECT_FLOAT_EQ(clamp_drag(300.0f, 0.0f).x, 240.0f);
    EXPECT_FLOAT_EQ(clamp_drag(-999.0f, 0.0f).x, -240.0f);
    EXPECT_FLOAT_EQ(clamp_drag(0.0f, 100.0f).y, 22.0f);
    EXPECT_FLOAT_EQ(clamp_drag(0.0f, 500.0f).y, 42.0f);
    EXPECT_FLOAT_EQ(clamp_drag(0.0f, -500.0f).y, -32.0f);
}

TEST(CardDrag, BannerFadesInFromTwelveToSixtyEightPixelsAndSlidesDown) {
    struct Case {
        float dx;
        bool leaning;
        float opacity;
        float offset;
    };
    const std::vector<Case> cases = {
        {12.0f, false, 0.0f, -12.0f},
        {-40.0f, true, 0.5f, -12.0f + 24.0f * 40.0f / 112.0f},
        {68.0f, true, 1.0f, -12.0f + 24.0f * 68.0f / 112.0f},
        {112.0f, true, 1.0f, 12.0f},
        {240.0f, true, 1.0f, 12.0f},
    };
    for (const auto& c : cases) {
        const Pose p = pose_for(c.dx, 0.0f);
        EXPECT_EQ(p.leaning, c.leaning) << c.dx;
        EXPECT_NEAR(p.banner_opacity, c.opacity, 1e-5) << c.dx;
        EXPECT_NEAR(p.banner_offset, c.offset, 1e-4) << c.dx;
    }
}

TEST(CardDrag, RimAndBannerTurnBrightJustBeforeTheThreshold) {
    EXPECT_EQ(pose_for(-109.0f, 0.0f).rim, RimTint::Amber);
    EXPECT_EQ(pose_for(109.0f, 0.0f).rim, RimTint::Green);
    EXPECT_FALSE(pose_for(109.0f, 0.0f).banner_bright);
    EXPECT_EQ(pose_for(110.0f, 0.0f).rim, RimTint::PaleYellow);
    EXPECT_TRUE(pose_for(-110.0f, 0.0f).banner_bright);
    EXPECT_LT(pose_for(110.0f, 0.0f).progress, 1.0f);
}

TEST(CardDrag, PoseFollowsTheLean) {
    const Pose p = pose_for(-112.0f, 30.0f);
    EXPECT_EQ(p.side, -1);
    EXPECT_FLOAT_EQ(p.progress, 1.0f);
    EXPECT_NEAR(p.wrapper.y, 30.0f + 0.11f * 112.0f, 1e-4);
    EXPECT_NEAR(p.wrapper_turn, -0.00088f * 112.0f, 1e-6);
    EXPECT_NEAR(p.under_scale, 0.985f, 1e-6);
    EXPECT_NEAR(p.under_offset, 4.0f, 1e-5);
    EXPECT_NEAR(p.rim_strength, 0.95f, 1e-6);
    EXPECT_NEAR(p.tilt.y, 0.45f * 0.5f, 1e-6);
    // The turn stops at 0.24 rad even at the full reach of 240 px... and beyond.
    EXPECT_NEAR(pose_for(240.0f, 0.0f).wrapper_turn, 0.2112f, 1e-5);
    EXPECT_NEAR(pose_for(400.0f, 0.0f).wrapper_turn, 0.24f, 1e-6);
    EXPECT_EQ(pose_for(0.0f, 0.0f).side, 1);
}

// Runs a drag through the positions and returns the cues as a string: T for a
// tilt, S for a snap.
std::string cues_along(std::initializer_list<float> xs) {
    SoundGate gate;
    std::string out;
    for (float x : xs) {
        const auto c = gate.step(pose_for(x, 0.0f));
        if (c.tilt) out += 'T';
        if (c.snap) out += 'S';
    }
    return out;
}

TEST(CardDrag, TiltOnEachNewSideAndSnapOncePerPass) {
    EXPECT_EQ(cues_along({5, 12, 13, 60, 112, 130}), "TS");
    // Swinging across plays the tilt on each side beyond 12 px.
    EXPECT_EQ(cues_along({30, 0, -30, 0, 30}), "TTT");
    // Falling back to 100 px (above 85 %) does not re-arm the snap; 90 px does.
    EXPECT_EQ(cues_along({112, 100, 112}), "TS");
    EXPECT_EQ(cues_along({112, 90, 112}), "TSS");
    EXPECT_EQ(cues_along({-112, -96, -112}), "TS");
    EXPECT_EQ(cues_along({-112, -95, -112}), "TSS");
}

}  // namespace
}  // namespace veldar::card_drag
