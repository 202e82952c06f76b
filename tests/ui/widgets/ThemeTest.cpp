/*
 * Turns the high-contrast and large-text looks on and off and checks what then shows through the
 * colour and size names, the label builders and two widgets. The looks are state shared by the
 * whole process, so the fixture puts both back after a test. Legibility is judged by a contrast
 * ratio worked out here from the colours themselves, so a palette may change its values as long as
 * the pairs stay readable. A look is switched on before the widget under test is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WidgetFixture.h"
#include "ui/kit/Builders.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Theme.h"
#include "ui/kit/TypeScale.h"
#include "ui/widgets/PillarMeter.h"
#include "ui/widgets/ReputationStars.h"

namespace veldar::testing {
namespace {

// Every test leaves the default look behind, whatever it switched on.
class ThemeTest : public WidgetTest {
protected:
    // Also runs when a failed ASSERT ends a test early, so the next test still starts from the
    // default look. The fixture's tree is destroyed only after this.
    void TearDown() override {
        theme::set_high_contrast(false);
        theme::set_large_text(false);
    }
};

float channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// The weights add up to 1, so black gives 0 and white gives 1.
float luminance(Color c) { return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b); }
// Runs from 1 for equal colours to 1.05 / 0.05 = 21 for white on black. Taking the lighter one as
// the numerator makes the order of the arguments irrelevant.
float contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST_F(ThemeTest, SwitchingSwapsTheTablesBehindTheNamesAndCountsOnlyRealChanges) {
    int raised = 0;
    Connection link = theme::changed().connect([&] { ++raised; });
    // Earlier tests in the same process may have moved the revision already, so only the
    // difference is checked.
    const auto start = theme::revision();
    EXPECT_EQ(COL_LOCKED_DESC, DEFAULT_PALETTE.locked_desc);
    EXPECT_EQ(TEXT_CAPTION, DEFAULT_TYPE_SCALE.caption);

    theme::set_high_contrast(true);
    EXPECT_EQ(COL_LOCKED_DESC, HIGH_CONTRAST_PALETTE.locked_desc);
    EXPECT_EQ(TEXT_CAPTION, DEFAULT_TYPE_SCALE.caption) << "contrast leaves the sizes alone";
    theme::set_high_contrast(true);
    EXPECT_EQ(raised, 1) << "switching to the look already on is no change";

    theme::set_large_text(true);
    EXPECT_EQ(TEXT_CAPTION, LARGE_TYPE_SCALE.caption);
    EXPECT_EQ(COL_LOCKED_DESC, HIGH_CONTRAST_PALETTE.locked_desc) << "the two switches are independent";
    theme::set_high_contrast(false);
    theme::set_large_text(false);
    EXPECT_EQ(COL_LOCKED_DESC, DEFAULT_PALETTE.locked_desc);
    EXPECT_EQ(TEXT_CAPTION, DEFAULT_TYPE_SCALE.caption);
    // Four real changes: contrast on, large text on, contrast off, large text off. The repeated
    // contrast switch adds nothing.
    EXPECT_EQ(raised, 4);
    EXPECT_EQ(theme::revision(), start + 4);
}

TEST_F(ThemeTest, HighContrastInksReadOnTheSlabsBehindThem) {
    const PaletteTable& p = HIGH_CONTRAST_PALETTE;
    const struct {
        const char* what;
        Color ink, ground;
    } pairs[] = {
        {"secondary text on a panel", p.cream_muted, p.panel_dark},
        {"locked title on its row", p.locked_title, p.locked_row_fill},
        {"locked description on its row", p.locked_desc, p.locked_row_fill},
        {"unmet role on its card", p.unmet_role, p.character_fill_unmet},
        {"placeholder in a field", p.placeholder, p.input_fill},
        {"a coming chapter's label", p.chapter_to_come_text, p.bg_dark},
        {"a built chapter's label", p.chapter_built_text, p.bg_dark},
        {"pillar names on the title", p.title_pillar_name, p.bg_dark},
        {"the paper's brown ink", p.paper_brown_ink, p.paper},
        {"the paper's red ink", p.paper_red_ink, p.paper},
        {"danger text", p.crimson, p.panel_dark},
    };
    // 4.5 is the WCAG AA minimum for normal text. EXPECT lets one run name each pair that falls
    // short.
    for (const auto& pair : pairs) EXPECT_GE(contrast(pair.ink, pair.ground), 4.5f) << pair.what;
    // What the high-contrast look mends does fall short in the default one.
    EXPECT_LT(contrast(DEFAULT_PALETTE.locked_desc, DEFAULT_PALETTE.locked_row_fill), 3.0f);
}

TEST_F(ThemeTest, LargeTextNeverShrinksAStepAndKeepsTheOrder) {
    // Reads the table as a run of floats, which holds only while fine is its first member and it
    // has nothing but floats in it.
    const float* plain = &DEFAULT_TYPE_SCALE.fine;
    const float* large = &LARGE_TYPE_SCALE.fine;
    // Taken from the size of the struct, so a step added to the table is covered without a change
    // here.
    const std::size_t steps = sizeof(TypeScaleTable) / sizeof(float);
    for (std::size_t i = 0; i < steps; ++i) {
        EXPECT_GE(large[i], plain[i]) << i;
        // Neighbouring large steps may be equal, while the default ones must rise strictly.
        if (i > 0) EXPECT_GE(large[i], large[i - 1]) << i;
        if (i > 0) EXPECT_GT(plain[i], plain[i - 1]) << i;
    }
    // The fixture's tree is 1280 high, so a size of 22 comes to 22 * 960 / 1280 = 16.5 px in such
    // a window.
    EXPECT_GE(LARGE_TYPE_SCALE.fine, 22) << "16 px in a 960 px high window";
}

TEST_F(ThemeTest, BuildersTakeTheActiveLook) {
    // Must come before the builder calls, because the size and colour names are read when their
    // arguments are evaluated.
    theme::set_high_contrast(true);
    theme::set_large_text(true);
    Label& l = add_label(tree.root(), "Hint", "İpucu", {}, TEXT_SMALL, COL_CREAM_MUTED);
    EXPECT_EQ(l.font_size, LARGE_TYPE_SCALE.small);
    EXPECT_EQ(l.color, HIGH_CONTRAST_PALETTE.cream_muted);
    EXPECT_EQ(l.mouse_filter, MouseFilter::Ignore) << "a label passes the pointer on by itself";
    Label& slot = add_text_slot(tree.root(), "Later", {}, TEXT_BODY, COL_CREAM);
    EXPECT_TRUE(slot.text().empty());
    EXPECT_TRUE(slot.autowrap);
    EXPECT_EQ(slot.h_align, HAlign::Center);
}

TEST_F(ThemeTest, DangerShowsABadgeBeyondColourOnlyInHighContrast) {
    auto& plain = tree.root().add<PillarMeter>("Meter_plain", content());
    plain.setup("fans");
    EXPECT_EQ(plain.danger_badge(), nullptr) << "the default look stays as it is";

    theme::set_high_contrast(true);
    auto& meter = tree.root().add<PillarMeter>("Meter_fans", content());
    meter.set_rect(100, 20, 150, 128);
    meter.setup("fans");
    step();
    ASSERT_NE(meter.danger_badge(), nullptr);
    EXPECT_FALSE(meter.danger_badge()->visible);
    meter.set_value_animated(12, -40);
    step();
    EXPECT_TRUE(meter.danger_badge()->is_visible_in_tree());
    EXPECT_EQ(meter.danger_badge()->text(), "!");
    // The second argument is the change that leads to the value: 12 + 48 = 60.
    meter.set_value_animated(60, 48);
    step();
    EXPECT_FALSE(meter.danger_badge()->visible);
}

// The high-contrast stars part earned from missing by shape (solid against
// hollow) and by brightness, and each still reads on the dark slab.
TEST_F(ThemeTest, ReputationStarsPartEarnedFromMissingByShapeAndBrightness) {
    theme::set_high_contrast(true);
    auto& stars = tree.root().add<ReputationStars>("Stars", FontRef{}, TEXT_TITLE);
    for (const int reputation : {0, 2, 5, 9}) {
        stars.show(reputation);
        // A reputation of 0 still shows one star, and one above COUNT is held to COUNT.
        const int earned = std::clamp(reputation, 1, ReputationStars::COUNT);
        EXPECT_EQ(stars.shown(), earned);
        for (int i = 0; i < ReputationStars::COUNT; ++i) {
            const Label& star = stars.star(i);
            const bool filled = i < earned;
            EXPECT_EQ(star.text(), filled ? ReputationStars::FILLED : ReputationStars::EMPTY) << reputation << " " << i;
            EXPECT_GE(contrast(star.color, COL_PANEL_DARK), 4.5f) << reputation << " " << i;
        }
    }
    // The loop ended on 9, so the row is set back to a mixed state: with 2 earned, star 0 is
    // filled and star 4 is hollow.
    stars.show(2);
    const Label &full = stars.star(0), &hollow = stars.star(4);
    EXPECT_GT(luminance(full.color), luminance(hollow.color) * 1.25f) << "the missing stars are dimmer";
    EXPECT_GT(full.outline_size, hollow.outline_size);
}

}  // namespace
}  // namespace veldar::testing
