/*
 * Drives one SwipeCard with pointer, keyboard and hover input and checks the signals, sounds and
 * transforms that come out. A card must first be shown and its reveal must end before it takes
 * input; a gesture then either snaps back or flies off, and the commit signal comes only after the
 * flight. The fixture records drag and commit signals in vectors, so tests can check their order,
 * count and timing. Time moves only through step() and run(), which makes the boundaries between
 * these phases exact to a few frames. Two helpers outside the fixture's flow check the geometry of
 * the deck art and the choice of the card's tag.
 */
#include <gtest/gtest.h>

#include <optional>

#include <cmath>

#include "WidgetFixture.h"
#include "ui/widgets/CardTag.h"
#include "ui/kit/Accessibility.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar::testing {
namespace {

constexpr Vec2 CARD_AT{126, 482};
// The middle of the 468 by 524 card, (360, 744) on screen, so a drag has the same room on both
// sides.
constexpr Vec2 PRESS = CARD_AT + Vec2{234, 262};

Card sample_card() {
    Card c;
    c.id = "test_card";
    c.character = "kaptan_arda";
    c.text = "Hocam, kamp nerede olsun?";
    c.left.label = "Yaylada kalalım!";
    c.left.effects = PillarSet::of(-3, 0, 6, 0);
    c.right.label = "Deniz kenarı!";
    return c;
}

class SwipeCardTest : public WidgetTest {
protected:
    SwipeCard* card = nullptr;
    // Each entry holds the leaned side and the progress from 0 to 1; an empty side means that no
    // choice is leaned to.
    std::vector<std::pair<std::optional<Side>, float>> drags;
    std::vector<std::pair<Side, Vec2>> commits;
    // Filled by the same handler as commits, so equal indexes describe the same commit.
    std::vector<double> commit_times;
    Connection drag_sub, commit_sub;

    void SetUp() override {
        card = &tree.root().add<SwipeCard>("SwipeCard", content(), sounds);
        card->set_rect(CARD_AT.x, CARD_AT.y, 468, 524);
        drag_sub = card->drag_updated.connect([this](std::optional<Side> s, float p) { drags.emplace_back(s, p); });
        commit_sub = card->choice_committed.connect([this](Side s, Vec2 at) {
            commits.emplace_back(s, at);
            commit_times.push_back(tree.time());
        });
        step();
    }
    // Shows a fresh card and waits 0.46 s, just long enough for the reveal to end. The sounds and
    // drags of the reveal are cleared so that tests see only their own; commits is kept, so a test
    // that deals repeatedly must clear it or count on.
    void deal() {
        card->show_card(sample_card());
        run(0.46);
        ASSERT_TRUE(card->is_interactable);
        sounds.log.clear();
        drags.clear();
    }
    // Offsets are measured from the press point, not from the last move: drag_to(20) then
    // drag_to(100) ends at 100.
    void drag_to(float dx, float dy = 0) { tree.pointer_move(PRESS + Vec2{dx, dy}); }
};

// The threshold of 112 px is inclusive on both sides: 111 snaps back, 112 commits. The second part
// drags far beyond the limits and finds the offset held at 240 across and 42 down.
TEST_F(SwipeCardTest, ReleaseCommitsFromTheThresholdOnAndClampsTheReach) {
    struct Case {
        float dx;
        bool commits;
    };
    for (const Case c : {Case{111, false}, Case{112, true}, Case{-111, false}, Case{-112, true}}) {
        deal();
        commits.clear();
        tree.pointer_down(PRESS);
        drag_to(c.dx / 2);
        drag_to(c.dx);
        tree.pointer_up(PRESS + Vec2{c.dx, 0});
        run(0.4);
        EXPECT_EQ(commits.size(), c.commits ? 1u : 0u) << c.dx;
        if (c.commits) {
            EXPECT_EQ(commits[0].first, c.dx < 0 ? Side::left : Side::right);
        }
        EXPECT_FALSE(card->is_dragging());
    }
    deal();
    tree.pointer_down(PRESS);
    drag_to(300, 500);
    EXPECT_FLOAT_EQ(card->drag_offset().x, 240);
    EXPECT_FLOAT_EQ(card->drag_offset().y, 42);
}

// On a 720-wide viewport a full lean would carry the turned card past the
// edge: it stops short of it, the drag's reach and progress unchanged; a
// wider viewport lets it go the whole way.
TEST_F(SwipeCardTest, ALeanedCardStaysInsideTheViewport) {
    // At rest the card spans x from 126 to 594, so a full shift of 240 would put its right edge at
    // 834, well past 720, even before the turn widens it. The wrapper is therefore held back while
    // drag_offset still reports the full 240.
    for (const float dx : {240.0f, -240.0f}) {
        deal();
        tree.pointer_down(PRESS);
        drag_to(dx / 2);
        drag_to(dx);
        run(0.3);  // past the threshold the card trembles in place
        const Rect2 r = card->wrapper().global_rect();
        EXPECT_GE(r.position.x, 0) << dx;
        EXPECT_LE(r.end().x, 720) << dx;
        EXPECT_FLOAT_EQ(card->drag_offset().x, dx);
        EXPECT_FLOAT_EQ(drags.back().second, 1.0f);
        tree.pointer_up(PRESS + Vec2{dx, 0});
        run(0.5);
    }
    tree.set_viewport_size({1400, 1280});
    deal();
    tree.pointer_down(PRESS);
    drag_to(120);
    drag_to(240);
    step();
    EXPECT_NEAR(card->wrapper().position.x, 240, 3.0f);
}

TEST_F(SwipeCardTest, CancelledGesturePastTheThresholdSnapsBack) {
    deal();
    tree.pointer_down(PRESS);
    drag_to(150);
    // The event goes straight to the card instead of through the tree. Its local point (384, 262)
    // is the press at (234, 262) moved by the same 150 px. The offset is past 112, so only the
    // Cancel phase keeps this from being a commit.
    card->on_pointer(PointerEvent{PointerPhase::Cancel, PRESS + Vec2{150, 0}, Vec2{384, 262}, 1});
    run(0.5);
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(sounds.count("swipe-right"), 0);
    EXPECT_EQ(drags.back().first, std::nullopt);
    EXPECT_NEAR(card->wrapper().position.x, 0, 0.5f);
    EXPECT_TRUE(card->is_interactable);
}

TEST_F(SwipeCardTest, BannerShowsTheLeanedChoiceFadingAndSliding) {
    deal();
    tree.pointer_down(PRESS);
    // Ten pixels are too few to count as a lean: the banner stays hidden and the signal carries no
    // side.
    drag_to(-10);
    EXPECT_FLOAT_EQ(card->banner().opacity(), 0);
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.back().first, std::nullopt);
    drag_to(-40);
    EXPECT_NEAR(card->banner().opacity(), 0.5f, 1e-4);
    EXPECT_EQ(card->choice_label().text(), "Yaylada kalalım!");
    EXPECT_EQ(card->direction_badge().text(), "◄ SOL KARAR");
    EXPECT_EQ(card->choice_label().h_align, HAlign::Right);
    EXPECT_EQ(drags.back().first, Side::left);
    // Progress is the distance over the threshold, here 40 / 112 or about 0.36, and is positive
    // for a left lean too; the side tells the direction.
    EXPECT_NEAR(drags.back().second, 40.0f / 112.0f, 1e-4);
    drag_to(68);
    EXPECT_FLOAT_EQ(card->banner().opacity(), 1);
    EXPECT_EQ(card->choice_label().text(), "Deniz kenarı!");
    EXPECT_EQ(card->direction_badge().text(), "SAĞ KARAR ►");
    EXPECT_EQ(card->choice_label().h_align, HAlign::Left);
    drag_to(112);
    EXPECT_NEAR(card->banner().position.y, 12, 1e-3);
    // The turn grows with the offset: 112 px gives about 0.099 radians.
    EXPECT_NEAR(card->wrapper().rotation, 0.00088f * 112, 1e-5);
}

TEST_F(SwipeCardTest, TiltOnEachSideAndSnapOncePerPassWithReArmUnderEightyFivePercent) {
    deal();
    tree.pointer_down(PRESS);
    EXPECT_EQ(sounds.log, std::vector<std::string>{"rustle"});
    // Re-arming needs less than 85% of 112, or 95.2 px. So 20 tilts and 112 snaps; 100 does not
    // re-arm, and the next 112 is silent; 90 re-arms and 112 snaps again. Crossing to -30 tilts
    // for the new side, and -112 snaps.
    for (float x : {20.f, 112.f, 100.f, 112.f, 90.f, 112.f, 0.f, -30.f, -112.f}) drag_to(x);
    EXPECT_EQ(sounds.log, (std::vector<std::string>{"rustle", "tilt", "snap", "snap", "tilt", "snap"}));
}

// Covers both closed phases: first the reveal, where pointer, keyboard and hover are tried, then
// the run-up and flight of a swipe, where a second swipe must not change the side already chosen.
TEST_F(SwipeCardTest, InputDuringTheRevealAndTheCommitIsDropped) {
    card->show_card(sample_card());
    EXPECT_EQ(sounds.log, std::vector<std::string>{"flip"});
    run(0.3);
    card->keyboard_swipe(Side::left);
    tree.pointer_down(PRESS);
    drag_to(150);
    tree.pointer_up(PRESS + Vec2{150, 0});
    card->preview_hover_tilt(Side::right);
    run(0.2);
    EXPECT_TRUE(card->is_interactable);
    EXPECT_EQ(sounds.log, std::vector<std::string>{"flip"});
    EXPECT_TRUE(drags.empty());

    card->keyboard_swipe(Side::right);
    run(0.05);
    card->keyboard_swipe(Side::left);
    card->preview_hover_tilt(Side::left);
    // Run-up and flight take 0.44 s together, so the commit has happened by now. No new card was
    // shown, and the swipe and press that follow must be dropped as well.
    run(0.5);
    card->keyboard_swipe(Side::left);
    tree.pointer_down(PRESS);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].first, Side::right);
    EXPECT_EQ(sounds.count("swipe-left"), 0);
    EXPECT_EQ(sounds.count("rustle"), 0);
}

TEST_F(SwipeCardTest, CommitFiresOnceAfterTheFlyOffWithTheExitPoint) {
    deal();
    tree.pointer_down(PRESS);
    drag_to(-130);
    const double released = tree.time();
    tree.pointer_up(PRESS + Vec2{-130, 0});
    EXPECT_EQ(sounds.log.back(), "swipe-left");
    EXPECT_EQ(drags.back().first, std::nullopt);
    // Just short of the 0.28 s flight, so an early commit would show up here.
    run(0.27);
    EXPECT_TRUE(commits.empty());
    run(0.6);
    ASSERT_EQ(commits.size(), 1u);
    // The signal can only fire on a frame, hence a tolerance of two frames rather than an exact
    // time.
    EXPECT_NEAR(commit_times[0] - released, 0.28, 2 * DT);
    EXPECT_EQ(commits[0].first, Side::left);
    const Vec2 exit = commits[0].second;
    // The exit point is the card's centre moved 180 px left and 20 px up, (180, 724). It does not
    // depend on the release offset of 130.
    EXPECT_NEAR(exit.x, CARD_AT.x + 234 - 180, 1e-3);
    EXPECT_NEAR(exit.y, CARD_AT.y + 262 - 20, 1e-3);
    EXPECT_NEAR(card->wrapper().opacity(), 0, 1e-4);
    EXPECT_FALSE(card->is_interactable);
}

TEST_F(SwipeCardTest, KeyboardSwipeRunsUpPastTheThresholdThenCommits) {
    deal();
    const double start = tree.time();
    card->keyboard_swipe(Side::right);
    EXPECT_EQ(sounds.log, std::vector<std::string>{"tilt"});
    EXPECT_FALSE(card->is_interactable);
    run(0.17);
    // The run-up ends at 115% of the threshold, 112 * 1.15 = 128.8, so the release that follows
    // commits by a clear margin.
    EXPECT_NEAR(card->drag_offset().x, 128.8f, 1e-3);
    EXPECT_NEAR(card->drag_offset().y, 18.0f, 1e-3);
    // The first tilt sounds on the key press and the second when the growing lean picks its side;
    // snap marks the threshold and swipe-right the start of the flight.
    EXPECT_EQ(sounds.log, (std::vector<std::string>{"tilt", "tilt", "snap", "swipe-right"}));
    run(0.4);
    ASSERT_EQ(commit_times.size(), 1u);
    EXPECT_NEAR(commit_times[0] - start, 0.16 + 0.28, 3 * DT);
    // The gauges saw the lean grow to full progress on the way.
    bool reached_full = false;
    for (const auto& [side, p] : drags) reached_full |= side == Side::right && p >= 1.0f;
    EXPECT_TRUE(reached_full);
}

// The preview leans as far as the banner needs to be fully opaque, 68 px or about 61% progress,
// which stays below the threshold. Ending it sends one signal with no side and zero progress, so
// listeners can clear their own previews.
TEST_F(SwipeCardTest, HoverPreviewLeansToSixtyEightPixelsAndSnapsBack) {
    deal();
    card->preview_hover_tilt(Side::left);
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.back().first, Side::left);
    EXPECT_NEAR(drags.back().second, 68.0f / 112.0f, 1e-4);
    EXPECT_FLOAT_EQ(card->banner().opacity(), 1);
    EXPECT_EQ(sounds.log, std::vector<std::string>{"tilt"});
    card->preview_hover_tilt(std::nullopt);
    EXPECT_EQ(drags.back(), (std::pair<std::optional<Side>, float>{std::nullopt, 0.0f}));
    // The snap back overshoots its rest place; the idle sway waits for it.
    float furthest = 0;
    for (int i = 0; i < static_cast<int>(0.34 / DT); ++i) {
        step();
        furthest = std::max(furthest, card->wrapper().position.x);
    }
    EXPECT_GT(furthest, 0.5f);
    run(0.16);
    EXPECT_NEAR(card->wrapper().position.x, 0, 0.5f);
    EXPECT_NEAR(card->banner().opacity(), 0, 1e-4);
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(card->is_interactable);
}

TEST_F(SwipeCardTest, ShortReleaseRestsStillUntilTheNextPress) {
    deal();
    tree.pointer_down(PRESS);
    drag_to(60);
    tree.pointer_up(PRESS + Vec2{60, 0});
    run(0.6);
    // Compared exactly, without a tolerance: after a short release the idle sway stays off, so not
    // even a tiny drift is accepted.
    const Vec2 rest = card->wrapper().position;
    run(0.4);
    EXPECT_EQ(card->wrapper().position, rest);
    EXPECT_EQ(card->last_tilt_side(), 0);
    // A fresh card sways again.
    deal();
    const float y0 = card->wrapper().position.y;
    run(0.3);
    EXPECT_NE(card->wrapper().position.y, y0);
}

// The checks follow the timeline from the call: edge-on at 0.15 s, face up by 0.26 s, open to
// input by 0.46 s, and the sheen at its end by 0.96 s. Each wait builds on the ones before, so
// changing one shifts all later checks.
TEST_F(SwipeCardTest, RevealFlipsEdgeOnThenShowsTheFaceAndSweepsTheSheen) {
    card->show_card(sample_card());
    Node* back = card->find("CardBack");
    Node* front = card->find("CardFront");
    Node* frame = card->find("CardFrame");
    ASSERT_TRUE(back && front && frame);
    EXPECT_TRUE(back->visible);
    EXPECT_FALSE(front->visible);
    EXPECT_NEAR(card->wrapper().scale.x, 0.93f, 1e-5);
    EXPECT_NEAR(card->wrapper().position.y, 18, 1e-4);
    run(0.15);
    // The frame is squeezed to 1% of its width at the turning point, which hides the swap from
    // back to front.
    EXPECT_NEAR(frame->scale.x, 0.01f, 1e-3);
    EXPECT_TRUE(back->visible);
    run(0.11);
    EXPECT_FALSE(back->visible);
    EXPECT_TRUE(front->visible);
    // A negative position puts the band before the picture while its strength is already on, so
    // the sweep enters from outside instead of popping up.
    EXPECT_LT(card->portrait().effect->get_float("sheen_pos"), 0.0f);
    EXPECT_GT(card->portrait().effect->get_float("sheen_strength"), 0.0f) << "the sweep shows";
    EXPECT_FALSE(card->is_interactable);
    run(0.2);
    EXPECT_TRUE(card->is_interactable);
    EXPECT_NEAR(frame->scale.x, 1, 1e-4);
    run(0.5);
    EXPECT_NEAR(card->portrait().effect->get_float("sheen_pos"), 1.9f, 1e-4);
    EXPECT_EQ(card->portrait().effect->get_float("sheen_strength"), 0.0f) << "past the picture, the band is off";
    // Dressed for its speaker.
    const Character& arda = content().get_character("kaptan_arda");
    EXPECT_EQ(static_cast<Panel*>(frame)->style->bg, color_of(arda.bg));
    EXPECT_FALSE(card->tag().visible);
}

TEST_F(SwipeCardTest, HintArrowsPulseOnlyWhenAsked) {
    card->show_card(sample_card(), true);
    run(1.0);
    float brightest = 0;
    // The arrows pulse, so a single frame could catch them dark; the brightest of 240 frames is
    // what counts.
    for (int i = 0; i < 240; ++i) {
        step();
        brightest = std::max(brightest, card->hint_left().opacity());
    }
    EXPECT_GT(brightest, 0.5f);
    EXPECT_NE(card->hint_left().position.x, -54.0f);
    card->show_card(sample_card(), false);
    run(1.5);
    EXPECT_LT(card->hint_left().opacity(), 0.01f);
}

// Whether every point of the deck's back art (a rounded rectangle) lies under
// the active card's opaque frame, in the frame's own space.
bool deck_art_covered(SwipeCard& card) {
    auto* art = card.find_as<ImageRect>("UnderCardArt");
    auto* frame = card.find_as<Panel>("CardFrame");
    // Read right to left: from the art's own space to the screen, then from the screen into the
    // frame. Turn, shift and scale of the card are all accounted for; a frame squeezed edge-on
    // throws the points far outside itself.
    const Transform2D to_frame = frame->global_transform().inverse() * art->global_transform();
    const Vec2 size = art->size();
    const float r = 0.045f * std::min(size.x, size.y);
    auto inside_frame = [](Vec2 p) {
        // The signed distance to a rounded rectangle with a corner radius of 26. The very corner
        // (0, 0) gives qx = qy = 26 and hypot 36.8, less 26 leaves 10.8, so it is outside; the
        // middle of the left edge gives 26 - 26 = 0 and still counts as inside.
        const Vec2 half = SwipeCard::CARD_SIZE * 0.5f;
        const float qx = std::fabs(p.x - half.x) - half.x + 26, qy = std::fabs(p.y - half.y) - half.y + 26;
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
        return outside - 26 <= 0;
    };
    const Vec2 centres[] = {{r, r}, {size.x - r, r}, {r, size.y - r}, {size.x - r, size.y - r}};
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 64;
        const Vec2 dir{std::cos(a), std::sin(a)};
        // The signs of the direction pick the corner it points to: right adds 1 and down adds 2,
        // so a direction down and to the right selects index 3, the bottom right centre.
        const Vec2 c = centres[(dir.x > 0 ? 1 : 0) + (dir.y > 0 ? 2 : 0)];
        if (!inside_frame(to_frame.apply(c + dir * r))) return false;
    }
    return true;
}

// The rule is checked one way: a skipped frame must be fully covered, while art drawn under a
// covering card is allowed. Showing it needlessly costs only drawing; skipping it wrongly would
// leave a hole in the deck.
TEST_F(SwipeCardTest, DeckArtIsSkippedOnlyWhileTheCardCoversIt) {
    auto* art = card->find_as<ImageRect>("UnderCardArt");
    ASSERT_NE(art, nullptr);
    int skipped = 0, frames = 0;
    // Steps frame by frame because coverage changes within an animation. A failed ASSERT leaves
    // only this lambda, and the test goes on with its next phase.
    auto watch = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / DT); ++i) {
            step();
            ++frames;
            if (art->visible) continue;
            ++skipped;
            ASSERT_TRUE(deck_art_covered(*card)) << "frame " << frames;
        }
    };
    card->show_card(sample_card(), true);
    step();
    EXPECT_TRUE(art->visible);  // the card is turned edge-on and lifted
    watch(3.0);                 // reveal, then the idle sway
    // Without this count the test would also pass if the art were never skipped, since watch()
    // checks only hidden frames.
    EXPECT_GT(skipped, 200);
    card->preview_hover_tilt(Side::right);
    step();
    EXPECT_TRUE(art->visible);
    card->preview_hover_tilt(std::nullopt);
    watch(1.0);
    tree.pointer_down(PRESS);
    for (float x : {20.f, 60.f, 140.f}) {
        drag_to(x, 30);
        watch(0.1);
    }
    EXPECT_TRUE(art->visible);
    tree.pointer_up(PRESS + Vec2{140, 30});
    watch(0.6);
    EXPECT_TRUE(art->visible);  // thrown and transparent: the deck shows whole
}

// The rows run from the strongest rule to the weakest. The first card has three flags set and
// penalty wins over cup and matchday; the second drops penalty and cup wins. Later rows cover the
// fallbacks: a crisis without a label, an arc id that is not known, and a plain card with no tag.
TEST(CardTag, KindTagByTheFirstRuleThatApplies) {
    const StoryArcs& arcs = content().story_arcs();
    auto make = [](auto fn) {
        Card c;
        fn(c);
        return c;
    };
    struct Case {
        Card card;
        bool visible;
        float width;
        std::string text;
    };
    const std::vector<Case> cases = {
        {make([](Card& c) { c.is_matchday = c.is_cup = c.is_penalty = true; }), true, 200, "★ PENALTILAR!"},
        {make([](Card& c) { c.is_matchday = c.is_cup = true; c.match_minute = 84; }), true, 210, "★ KUPA • 84. DK"},
        {make([](Card& c) { c.is_matchday = true; }), true, 176, "● 30. DAKİKA"},
        {make([](Card& c) { c.is_crisis = true; c.crisis_label = "⚠ KASA ÇÖKÜYOR"; }), true, 340, "⚠ KASA ÇÖKÜYOR"},
        {make([](Card& c) { c.is_crisis = true; }), true, 340, "⚠ SON ŞANS"},
        {make([](Card& c) { c.is_peak = true; }), true, 340, "★ ZİRVE FIRSATI"},
        {make([](Card& c) { c.arc_id = "milyarder"; c.arc_step = "2/4"; }), true, 340,
         "⚡ MİLYARDER SATIN ALMA  •  2/4"},
        {make([](Card& c) { c.arc_id = "bilinmeyen"; }), true, 340, "⚡ HİKAYE ZİNCİRİ  •  "},
        {Card{}, false, 0, ""},
    };
    for (const auto& c : cases) {
        const CardTag tag = card_tag_for(c.card, arcs);
        EXPECT_EQ(tag.visible, c.visible) << c.text;
        EXPECT_FLOAT_EQ(tag.width, c.width) << c.text;
        EXPECT_EQ(tag.text, c.text);
    }
    Card unknown_arc;
    unknown_arc.arc_id = "bilinmeyen";
    // An unknown arc has no colour of its own, so its border is a gold blend, 35% of the way to
    // the bright gold.
    EXPECT_EQ(card_tag_for(unknown_arc, arcs).border, COL_GOLD.mixed(COL_GOLD_BRIGHT, 0.35f));
}

// An arrow pressed while the next card is on its way is kept, the last one,
// and answers that card as soon as it takes input; one that brings no card
// (a splash or the report comes instead) is dropped.
TEST_F(SwipeCardTest, AKeyPressedWhileTheNextCardIsOnItsWayAnswersItWhenReady) {
    Connection next = card->choice_committed.connect([this](Side, Vec2) {
        // The size is 1 on the first commit only because the fixture's handler, connected earlier,
        // has already recorded it. From the second commit on, no new card is shown.
        if (commits.size() == 1) card->show_card(sample_card());
    });
    deal();
    card->key_swipe(Side::right);
    run(0.2);  // flying off
    card->key_swipe(Side::left);
    card->key_swipe(Side::right);
    EXPECT_EQ(card->kept_side(), Side::right) << "the last one is kept";
    run(0.3);  // committed; the next card is revealing
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(card->kept_side(), Side::right);
    EXPECT_FALSE(card->is_interactable);
    // The first commit falls at about 0.44 s and its card opens 0.46 s later, near 0.90 s; this
    // wait ends at 0.95 s, just after the kept side has been used.
    run(0.45);  // revealed: the kept key runs up at once
    EXPECT_FALSE(card->kept_side());
    run(0.5);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].first, Side::right);

    // The second answer brought no card: a key kept for it is dropped, and
    // the next card, when it comes, waits for a fresh key.
    card->key_swipe(Side::left);
    EXPECT_FALSE(card->kept_side()) << "nothing on its way";
    card->show_card(sample_card());
    run(0.1);
    card->key_swipe(Side::left);
    card->keyboard_swipe(Side::left);  // the quick buttons keep nothing
    // The card opens at 0.46 s, and the kept key then needs 0.44 s more, so it commits near 0.90
    // s. At 0.6 s the count is still 2; the next wait ends at 1.1 s and finds 3.
    run(0.5);
    ASSERT_EQ(commits.size(), 2u);
    run(0.5);
    EXPECT_EQ(commits.size(), 3u) << "the key pressed during the reveal answered it";
}

// Only the look changes: scale and place are final from the first frame and opacity alone moves.
// Input still opens at 0.46 s, so the pace of play is the same as with the flip.
TEST_F(SwipeCardTest, ReducedMotionShowsTheCardAsAShortFadeWithoutAFlip) {
    kit::set_reduced_motion(true);
    card->show_card(sample_card());
    step();
    EXPECT_FLOAT_EQ(card->wrapper().scale.x, 1.0f);
    EXPECT_NEAR(card->wrapper().position.y, 0.0f, 1e-3) << "it rests where it lands";
    run(0.2);
    EXPECT_NEAR(card->wrapper().opacity(), 1.0f, 1e-4);
    EXPECT_FALSE(card->is_interactable) << "it takes input as late as after a flip";
    run(0.26);
    EXPECT_TRUE(card->is_interactable);
    // The setting is global and would carry over into later tests of the same binary. The checks
    // above are EXPECTs, which continue after a failure, so this reset is still reached.
    kit::set_reduced_motion(false);
}

}  // namespace
}  // namespace veldar::testing
