/*
 * Runs the kit's building blocks and checks what they produce: style boxes, upper casing, column
 * layout, button feedback, the chapter bar, particles, banners and the accessibility switches. The
 * widget tests share one pattern: SetUp or the test adds a widget to the fixture's tree, and
 * step() and run() then move time on, so layout and animation results are read only after them.
 * The accessibility switches belong to the process rather than to the tree, so the tests that set
 * them also put them back.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/kit/TextCase.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/widgets/ChapterProgressBar.h"

namespace veldar::testing {
namespace {

TEST(ThemeHelperBoxes, PanelBorderAndShadowRules) {
    // A fully transparent border colour drops the border, although a width of 5 is asked for. An
    // alpha of 0.01, as in the next box, is enough to keep the full width of 3.
    auto plain = ThemeHelper::make_panel(COL_PANEL_DARK, Color::transparent(), 16, 5);
    EXPECT_EQ(plain->border, (Sides{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(plain->shadow_size, 0);
    auto faint = ThemeHelper::make_panel(COL_PANEL_DARK, {1, 1, 1, 0.01f}, 12, 3, 8);
    EXPECT_EQ(faint->border, (Sides{3, 3, 3, 3}));
    EXPECT_EQ(faint->shadow_offset, (Vec2{0, 6}));
    EXPECT_FLOAT_EQ(faint->shadow_color.a, 0.5f);

    // The depth of 10 goes to the last side only and the others stay at 2. The shadow is 14 unless
    // the last argument says otherwise, and 0 turns it off.
    auto slab = ThemeHelper::make_3d_panel(COL_PANEL_DARK, COL_GOLD_DEEP, 18, 10);
    EXPECT_EQ(slab->border, (Sides{2, 2, 2, 10}));
    EXPECT_EQ(slab->shadow_offset, (Vec2{0, 12}));
    EXPECT_FLOAT_EQ(slab->shadow_size, 14);
    EXPECT_FLOAT_EQ(ThemeHelper::make_3d_panel(COL_PANEL_DARK, COL_GOLD, 18, 7, 0)->shadow_size, 0);
    // Every call hands out a box of its own.
    EXPECT_NE(ThemeHelper::make_panel(COL_GOLD).get(), ThemeHelper::make_panel(COL_GOLD).get());
}

TEST(TextCase, UpperCasingIsTheSameOnEveryMachine) {
    // Both the dotted and the dotless small i end as a plain I. The malformed inputs are a lead
    // byte with nothing after it, a byte that never occurs in UTF-8, an overlong pair and an
    // encoded surrogate. Those bytes stay as they are, while the ASCII letters around them are
    // still raised.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"T.D. Fatih Kaya", "T.D. FATIH KAYA"},  // a dotted small i becomes a plain I
        {"ege fırtınası", "EGE FIRTINASI"},
        {"çğöşü ÇĞÖŞÜ İ", "ÇĞÖŞÜ ÇĞÖŞÜ İ"},
        {"Sezon 2  •  Önde Pres ★", "SEZON 2  •  ÖNDE PRES ★"},
        {"straße ÿ ŉ", "STRAßE Ÿ ŉ"},           // no single capital: unchanged
        {"ăđłńœžș", "ĂĐŁŃŒŽȘ"},
        {"αβγ ς ά", "ΑΒΓ Σ Ά"},
        {"привет ё", "ПРИВЕТ Ё"},
        {"", ""},
        // Bytes that are not UTF-8 come through as they were.
        {"a\xC3", "A\xC3"},
        {"\xFFi\xC0\xAFi", "\xFFI\xC0\xAFI"},
        {"\xED\xA0\x80x", "\xED\xA0\x80X"},
    };
    for (const auto& c : cases) EXPECT_EQ(upper_case(c.in), c.out) << c.in;
}

TEST(PlayColumnLayout, BandsOfTheColumnAndTheColumnRule) {
    using L = PlayColumnLayout;
    // The side margins work out as 720 - 2 × 22 = 676, and the card is centred: (720 - 500) / 2 =
    // 110. Of the 280 px a tall column has to spare, the dialogue grows by 70, the card stage
    // moves down 126, the lower row 196 and the footer the full 280.
    const struct {
        Rect2 band, expected;
    } bands[] = {
        {L::top_bar(720), {0, 0, 720, 152}},          {L::sub_bar(720), {22, 158, 676, 48}},
        {L::chapter_row(720), {22, 212, 676, 32}},    {L::middle_slot(720), {22, 250, 676, 58}},
        {L::event_line(720), {28.8f, 306, 662.4f, 20}}, {L::dialogue(720), {26, 326, 668, 142}},
        {L::card_stage(720, {500, 520}), {110, 482, 500, 520}},
        {L::lower_row(720), {28.8f, 1020, 662.4f, 106}}, {L::footer(720), {0, 1158, 720, 122}},
        {L::sub_bar(600), {22, 158, 556, 48}},        {L::footer(600, 1000), {0, 878, 600, 122}},
        // A tall phone's column (720 × 1560): 280 px spare, shared out below the event line.
        {L::event_line(720), {28.8f, 306, 662.4f, 20}}, {L::dialogue(720, 1560), {26, 326, 668, 212}},
        {L::card_stage(720, {500, 520}, 1560), {110, 608, 500, 520}},
        {L::lower_row(720, 1560), {28.8f, 1216, 662.4f, 106}}, {L::footer(720, 1560), {0, 1438, 720, 122}},
        // A shorter column keeps the canvas's places.
        {L::card_stage(720, {500, 520}, 1000), {110, 482, 500, 520}},
    };
    for (std::size_t i = 0; i < std::size(bands); ++i) {
        EXPECT_FLOAT_EQ(bands[i].band.position.x, bands[i].expected.position.x) << i;
        EXPECT_FLOAT_EQ(bands[i].band.position.y, bands[i].expected.position.y) << i;
        EXPECT_FLOAT_EQ(bands[i].band.size.x, bands[i].expected.size.x) << i;
        EXPECT_FLOAT_EQ(bands[i].band.size.y, bands[i].expected.size.y) << i;
    }
    EXPECT_FLOAT_EQ(L::column_width(600), 600);
    EXPECT_FLOAT_EQ(L::column_width(1440), 720);
    EXPECT_FALSE(L::shows_side_rails(740));
    EXPECT_TRUE(L::shows_side_rails(741));

    // The anchored footer stays the last 122 px of a column of any height.
    SceneTree tree({720, 1000});
    auto& footer = tree.root().add<Control>("Footer");
    L::anchor_footer(footer, 720);
    // The anchors become a rectangle only in the layout pass, so it has to run before rect() is
    // read: 1000 - 122 = 878.
    tree.layout();
    EXPECT_EQ(footer.rect(), (Rect2{0, 878, 720, 122}));
}

class ThemeButtonTest : public WidgetTest {};

TEST_F(ThemeButtonTest, StyleBoxesAndFeedbackAttachedOnce) {
    auto& btn = tree.root().add<Button>("Action", "İNDİR");
    btn.set_rect(100, 100, 300, 70);
    // Styling twice is the point: the gold boxes must replace the emerald ones, yet the press
    // feedback may be attached only once. The markers counted among the children below would come
    // to 2 if each styling call added its own.
    ThemeHelper::style_emerald_button(btn);
    ThemeHelper::style_gold_button(btn, 30);
    EXPECT_EQ(btn.font_size, 30);
    EXPECT_EQ(btn.style_normal->bg, Color::hex("F0C14B"));
    EXPECT_EQ(btn.style_pressed->border, (Sides{2, 2, 2, 3}));
    EXPECT_EQ(btn.style_pressed->content_margin, (Sides{18, 26, 26, 10}));
    EXPECT_FLOAT_EQ(btn.style_hover->shadow_size, 20);
    // Focus looks like hover but has its own box, so a change to one does not alter the other.
    EXPECT_NE(btn.style_focus.get(), btn.style_hover.get());
    EXPECT_EQ(btn.style_focus->bg, btn.style_hover->bg);
    int markers = 0;
    for (const auto& c : btn.children()) markers += c->name() == ThemeHelper::JUICE_MARKER;
    EXPECT_EQ(markers, 1);
    ASSERT_TRUE(btn.effect);
    EXPECT_FLOAT_EQ(btn.effect->get_float("sheen_intensity"), 0.35f);
    EXPECT_FLOAT_EQ(btn.effect->get_float("gloss_strength"), 0.26f);

    auto& ghost = tree.root().add<Button>("Ghost", "GERİ");
    ThemeHelper::style_ghost_button(ghost);
    ASSERT_TRUE(ghost.effect);
    EXPECT_FLOAT_EQ(ghost.effect->get_float("sheen_speed"), 0.35f);
    // The gold button is read again after the ghost was styled: each button has its own effect
    // values, so the ghost's 0.35 leaves this 0.55 alone.
    EXPECT_FLOAT_EQ(btn.effect->get_float("sheen_speed"), 0.55f);
    EXPECT_EQ(ghost.style_hover->border_color, Color::hex("8F6F2B"));
}

TEST_F(ThemeButtonTest, PressSquashesThenSettlesWithOneOvershoot) {
    auto& btn = tree.root().add<Button>("Action", "TAMAM");
    btn.set_rect(100, 100, 300, 70);
    ThemeHelper::style_crimson_button(btn);
    ThemeHelper::style_crimson_button(btn);
    run(0.05);
    // This is the centre of the button: 100 + 300 / 2 and 100 + 70 / 2. The pivot checked below is
    // the same point in the button's own coordinates, so the squash shrinks towards the middle.
    tree.pointer_move({250, 135});
    run(0.3);
    EXPECT_NEAR(btn.scale.x, 1.035f, 1e-3);
    EXPECT_FLOAT_EQ(btn.effect->get_float("hover_boost"), 0.38f);
    tree.pointer_down({250, 135});
    // The darkening is there at once, with no frame in between, while the scale takes time to
    // reach its squashed size.
    EXPECT_FLOAT_EQ(btn.effect->get_float("press_darken"), 0.32f);
    run(0.1);
    EXPECT_NEAR(btn.scale.x, 0.95f, 1e-3);
    EXPECT_NEAR(btn.scale.y, 0.90f, 1e-3);
    EXPECT_EQ(btn.pivot, (Vec2{150, 35}));
    tree.pointer_up({250, 135});
    EXPECT_FLOAT_EQ(btn.effect->get_float("press_darken"), 0);
    float peak = 0;
    int overshoots = 0;
    bool above = false;
    for (int i = 0; i < 60; ++i) {
        step();
        peak = std::max(peak, btn.scale.x);
        // The limit lies between the hover scale of 1.035 and the peak of 1.04, so only a real
        // overshoot passes it. Counting just the frames where the scale goes from below to above
        // makes one swing count once, however many frames it lasts.
        const bool now_above = btn.scale.x > 1.039f;
        overshoots += now_above && !above;
        above = now_above;
    }
    EXPECT_NEAR(peak, 1.04f, 2e-3);
    EXPECT_EQ(overshoots, 1);
    // The button comes to rest at its plain size, not at the hover scale, even though the pointer
    // is still over it.
    EXPECT_NEAR(btn.scale.x, 1.0f, 1e-3);
}

class ChapterBarTest : public WidgetTest {
protected:
    ChapterProgressBar* bar = nullptr;
    void SetUp() override {
        bar = &tree.root().add<ChapterProgressBar>("ChapterBar", content());
        bar->set_rect(22, 212, 676, 32);
        step();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto* l : bar->labels()) out.push_back(l->text());
        return out;
    }
};

TEST_F(ChapterBarTest, BuiltLookThenTicksCurrentAndComing) {
    // Until the first update the pills show bare numerals of equal width in a colour of their own.
    // That differs from the colour of a coming chapter, which the end of this test checks.
    EXPECT_EQ(texts(), (std::vector<std::string>{"I", "II", "III", "IV", "V"}));
    for (auto* p : bar->pills()) EXPECT_FLOAT_EQ(p->h_flags.stretch_ratio, 1.0f);
    EXPECT_EQ(bar->labels()[0]->color, Color::hex("6A7780"));

    // Chapter and step both count from zero, so 1, 1, 8 means chapter II at step 2 of 8.
    bar->update_progress(1, 1, 8);
    EXPECT_EQ(texts(), (std::vector<std::string>{"✓ I", "II. 1. YARI & KUPA  (2/8)", "III", "IV", "V"}));
    EXPECT_FLOAT_EQ(bar->pills()[1]->h_flags.stretch_ratio, 3.2f);
    EXPECT_FLOAT_EQ(bar->pills()[0]->h_flags.stretch_ratio, 0.75f);
    EXPECT_EQ(bar->pills()[1]->style->border, (Sides{2, 2, 2, 2}));
    EXPECT_EQ(bar->pills()[0]->style->border_color, COL_EMERALD);
    EXPECT_EQ(bar->labels()[4]->color, Color::hex("606C75"));
    // The new stretch ratios turn into widths only with the next layout, so a step is needed
    // before the sizes are compared.
    step();
    EXPECT_GT(bar->pills()[1]->size().x, 2.5f * bar->pills()[2]->size().x);

    bar->update_progress(4, 0, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"✓ I", "✓ II", "✓ III", "✓ IV", "V. SEZON SONU  (1/1)"}));
    // A chapter past the last leaves no current pill and ticks all five; -1 below ticks none and
    // shows them all as coming.
    bar->update_progress(7, 0, 3);
    EXPECT_EQ(texts()[4], "✓ V");
    bar->update_progress(-1, 0, 3);
    EXPECT_EQ(texts(), (std::vector<std::string>{"I", "II", "III", "IV", "V"}));
    EXPECT_EQ(bar->labels()[0]->color, Color::hex("606C75"));
}

class ParticleFXTest : public WidgetTest {
protected:
    ParticleFX* fx = nullptr;
    void SetUp() override {
        fx = &tree.root().add<ParticleFX>("ParticleFX", tree.viewport_size());
        step();
    }
};

TEST_F(ParticleFXTest, WeatherSwitchesTheAmbientLayers) {
    struct Case {
        const char* mode;
        bool dust, snow, embers;
    };
    EXPECT_TRUE(fx->dust().emitting);
    EXPECT_FALSE(fx->snow().emitting);
    EXPECT_FALSE(fx->embers().emitting);
    // The order matters: winter and summer come back after other modes, so a layer that failed to
    // switch off would show up. A mode like "bahar" gets dust alone, the same as summer.
    for (const Case c : {Case{"summer", true, false, false}, Case{"winter", false, true, false},
                         Case{"matchday", true, false, true}, Case{"bahar", true, false, false},
                         Case{"winter", false, true, false}, Case{"summer", true, false, false}}) {
        fx->set_weather(c.mode);
        EXPECT_EQ(fx->dust().emitting, c.dust) << c.mode;
        EXPECT_EQ(fx->snow().emitting, c.snow) << c.mode;
        EXPECT_EQ(fx->embers().emitting, c.embers) << c.mode;
    }
    EXPECT_EQ(fx->dust().params.emission_half_extents, (Vec2{400, 704}));
    fx->sync_viewport_center({360, 640});
    EXPECT_EQ(fx->dust().params.emission_half_extents, (Vec2{400, 660}));
    EXPECT_EQ(fx->snow().position, (Vec2{180, -30}));
    EXPECT_EQ(fx->embers().position, (Vec2{180, 660}));
}

TEST_F(ParticleFXTest, AmbientLayersStartFullWhenTheirWeatherComes) {
    // Dust had its head start at creation; snow gets its own when winter comes.
    EXPECT_GT(fx->dust().alive_count(), 10u);
    EXPECT_EQ(fx->snow().alive_count(), 0u);
    fx->set_weather("winter");
    EXPECT_GT(fx->snow().alive_count(), 15u);
    run(10.0);  // dust dies out while winter lasts
    EXPECT_EQ(fx->dust().alive_count(), 0u);
    // No time passes between the two counts, so only set_weather could change the number.
    const std::size_t snow_now = fx->snow().alive_count();
    fx->set_weather("winter");  // already snowing: no second head start
    EXPECT_EQ(fx->snow().alive_count(), snow_now);
    // The dust had died out completely, so more than 10 particles without a single step must come
    // from a fresh head start.
    fx->set_weather("summer");
    EXPECT_GT(fx->dust().alive_count(), 10u);
    // Embers have none: the first sparks rise from below the window.
    fx->set_weather("matchday");
    EXPECT_LE(fx->embers().alive_count(), 1u);
}

TEST_F(ParticleFXTest, BurstsRemoveThemselvesOnTime) {
    fx->spawn_swipe_burst({360, 700}, COL_EMERALD);
    EXPECT_EQ(fx->transient_count(), 2u);  // ring pulse and burst
    // The ring pulse is gone after 0.5 s. The burst is still there at 1.05 s and has removed
    // itself by 1.15 s.
    run(0.5);
    EXPECT_EQ(fx->transient_count(), 1u);
    run(0.55);
    EXPECT_EQ(fx->transient_count(), 1u);
    run(0.1);
    EXPECT_EQ(fx->transient_count(), 0u);

    fx->spawn_goal_celebration();
    EXPECT_EQ(fx->transient_count(), 4u);  // pulse, two confetti emitters, burst
    run(1.85);
    EXPECT_EQ(fx->transient_count(), 2u);  // the confetti lasts 2.1 s
    run(0.3);
    EXPECT_EQ(fx->transient_count(), 0u);
}

TEST_F(ParticleFXTest, OrbWaitsFliesAndHitsOnce) {
    // A fixed source of chance makes the flight the same on every run. The effect holds only a
    // pointer to it, so it must outlive the steps that draw from it.
    ScriptedRandom chance{0.5};
    fx->random = &chance;
    int hits = 0;
    double hit_at = 0;
    const double start = tree.time();
    fx->spawn_pillar_orb({360, 720}, {100, 80}, true, 0.09, [&] {
        ++hits;
        hit_at = tree.time();
    });
    run(0.08);
    // The orb is looked up by its place, behind three earlier children. A further child added to
    // ParticleFX ahead of it would shift the index, and the assertion below then ends the test
    // before a null pointer is used.
    auto* orb = dynamic_cast<Sprite*>(fx->child(3));
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->position, (Vec2{360, 720}));
    // At 0.08 s the delay of 0.09 s is not over, so the orb still sits at its start, tiny but not
    // at scale zero.
    EXPECT_FLOAT_EQ(orb->scale.x, 0.01f);
    run(0.6);
    EXPECT_EQ(hits, 1);
    // The hit is due after the delay and 0.34 s of flight, 0.43 s in all. Callbacks run on frames,
    // hence the tolerance of two frames.
    EXPECT_NEAR(hit_at - start, 0.09 + 0.34, 2 * DT);
    // The arrival left a pulse and an impact behind, and the orb is gone.
    EXPECT_EQ(fx->transient_count(), 2u);
    run(0.5);
    EXPECT_EQ(fx->transient_count(), 0u);
    EXPECT_EQ(hits, 1);
}

class OverlayTest : public WidgetTest {
protected:
    CinematicOverlay* overlay = nullptr;
    void SetUp() override {
        overlay = &tree.root().add<CinematicOverlay>();
        step();
    }
};

TEST_F(OverlayTest, ContractStampRunsItsCallbackWhenTheBannerHasLeft) {
    int signed_up = 0;
    overlay->play_contract_stamp("EGE FIRTINASI", Color::hex("33B2BA"), "assets/icons/stars-stack.svg",
                                 [&] { ++signed_up; });
    EXPECT_TRUE(overlay->visible);
    EXPECT_EQ(overlay->main_text().text(), "İMZALANDI!");
    EXPECT_EQ(overlay->sub_text().text(), "EGE FIRTINASI • HOŞ GELDİN HOCAM");
    EXPECT_EQ(overlay->ribbon().style->bg, Color::hex("33B2BA").darkened(0.62f));
    // Read before any frame has run: the stamp starts at more than twice its size.
    EXPECT_FLOAT_EQ(overlay->group().scale.x, 2.35f);
    run(2.0);
    EXPECT_GT(overlay->group().opacity(), 0.5f);
    // Now at 2.19 s the callback must still be waiting; at 2.23 s it has run and the overlay is
    // hidden. A change to the banner's timing has to move these two steps with it.
    run(0.19);
    EXPECT_EQ(signed_up, 0);
    run(0.04);
    EXPECT_EQ(signed_up, 1);
    EXPECT_FALSE(overlay->visible);
}

TEST_F(OverlayTest, NewBannerReplacesTheOldAndDropsItsCallback) {
    int stamp_done = 0;
    overlay->play_contract_stamp("BOĞAZ GÜNEŞİ FK", Color::hex("D9A636"), "assets/icons/crown.svg",
                                 [&] { ++stamp_done; });
    run(1.0);
    overlay->play_goal_cinematic(false, "88' Rakip köşeden buldu.");
    EXPECT_EQ(overlay->main_text().text(), "GOL YEDİK!");
    EXPECT_EQ(overlay->main_text().color, Color::hex("FF9494"));
    run(1.5);
    overlay->play_goal_cinematic(true, "90+2' GOL!");
    EXPECT_EQ(overlay->main_text().text(), "GOOOOL!");
    // The time counts from the third banner's own start: it is still up after 2.5 s and gone by
    // 2.6 s.
    run(2.5);
    EXPECT_TRUE(overlay->visible);
    run(0.1);
    EXPECT_FALSE(overlay->visible);
    // By now 5.1 s have passed since the stamp began, and on its own it would have called back
    // after about 2.2 s. The callback was dropped, not merely delayed.
    EXPECT_EQ(stamp_done, 0);
}

TEST_F(OverlayTest, PointerPassesThroughTheBanner) {
    auto& under = tree.root().add<Button>("Under", "ALTTAKİ");
    // SetUp added the overlay first, so the button would otherwise lie on top of it and the press
    // would prove nothing. Index 0 puts it underneath.
    tree.root().move_child(under, 0);
    under.set_rect(0, 0, 720, 1280);
    int presses = 0;
    Connection c = under.pressed.connect([&] { ++presses; });
    overlay->play_goal_cinematic(true, "GOL!");
    run(0.5);
    tree.pointer_down({360, 560});
    tree.pointer_up({360, 560});
    EXPECT_EQ(presses, 1);
}

// Reduced motion leaves a quarter of every burst and of the confetti.
TEST_F(ParticleFXTest, ReducedMotionLeavesAQuarterOfTheParticles) {
    // Adds up the configured amounts rather than the living particles, so the moment of counting
    // does not matter. Only children named "Burst" count, which leaves the weather layers out.
    const auto amounts = [this] {
        int total = 0;
        for (const auto& child : fx->children())
            if (auto* e = dynamic_cast<ParticleEmitter*>(child.get()); e && child->name() == "Burst") total += e->params.amount;
        return total;
    };
    fx->spawn_goal_celebration();
    const int full = amounts();
    // The confetti lasts 2.1 s, so after 3 s the first celebration has gone and cannot be counted
    // again with the second.
    run(3.0);
    kit::set_reduced_motion(true);
    fx->spawn_goal_celebration();
    const int reduced = amounts();
    // Switched back before the assertion, which would leave the function on failure and keep
    // motion reduced for later tests.
    kit::set_reduced_motion(false);
    ASSERT_GT(full, 0);
    // Amounts are whole numbers, so rounding in each emitter can move the sum a little off an
    // exact quarter.
    EXPECT_NEAR(reduced, full * kit::REDUCED_MOTION_SHARE, 3);
    EXPECT_EQ(kit::motion_share(1), 1);
}

// High contrast and large text are announced, so screens restyle by the kit's tables.
TEST(KitLook, SwitchingContrastOrTextSizeAnnouncesANewRevision) {
    int heard = 0;
    Connection c = kit::look_changed().connect([&] { ++heard; });
    // Earlier tests in the same process may have raised the revision, so the test compares with
    // the value found here instead of a fixed number.
    const auto before = kit::look_revision();
    kit::set_high_contrast(true);
    kit::set_high_contrast(true);
    kit::set_large_text(true);
    EXPECT_EQ(heard, 2) << "a change, not a repeat";
    EXPECT_EQ(kit::look_revision(), before + 2);
    EXPECT_TRUE(kit::high_contrast() && kit::large_text());
    kit::set_high_contrast(false);
    kit::set_large_text(false);
}

}  // namespace
}  // namespace veldar::testing
