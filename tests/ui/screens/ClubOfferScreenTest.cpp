// The offer table: the preview values under the coach's tactic, the coach
// and reputation lines, the sign caption following the selection, and cards
// rebuilt at every opening.
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "ui/screens/ClubOfferScreen.h"

namespace veldar {
namespace {

using testing::content;

class OffersTest : public testing::CareerTest {
protected:
    // The screen is created and connected once, then reused. `chosen` and `edits` therefore add up
    // over several openings in one test, while the tactic, reputation and hint are handed over
    // afresh each time.
    ClubOfferScreen& open(const std::string& tactic_id = "high_press", int reputation = 2, const std::string& hint = {}) {
        if (!screen) {
            screen = &column().add<ClubOfferScreen>(context);
            subs.push_back(screen->club_chosen.connect([this](std::string id) { chosen.push_back(id); }));
            subs.push_back(screen->edit_manager_requested.connect([this] { ++edits; }));
        }
        screen->open_offers(ManagerProfile{"T.D. Fatih Kaya", content().get_tactic(tactic_id), reputation}, hint);
        run(0.7);
        return *screen;
    }
    // Adds up visible cards over the whole club table, so a card left over from an earlier opening
    // would raise the total, while hidden nodes do not count.
    int club_cards() {
        int n = 0;
        for (const Club& c : content().CLUBS()) n += visible_count("ClubOffer_" + c.id);
        return n;
    }

    ClubOfferScreen* screen = nullptr;
    std::vector<std::string> chosen;
    int edits = 0;
    std::vector<Connection> subs;
};

TEST_F(OffersTest, PreviewValuesAddTheTacticModifiers) {
    open("high_press");
    Control& card = node("ClubOffer_bogaz_gunesi");
    // In the order of PILLARS, since the same index picks the node name and the expected text.
    const char* expected[] = {"TARAFTAR 65", "KASA 62", "TAKIM 55", "YÖNETİM 42"};
    for (std::size_t p = 0; p < PILLAR_COUNT; ++p) {
        // Searched inside the card because preview names carry no club id, so other cards can hold
        // nodes of the same name.
        Node* label = card.find("Preview_" + std::string(PILLARS[p]));
        // Has to stop the test here, as the next line dereferences the label.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->as_control()->text_for_dump(), expected[p]);
    }
    // The bar's fill is value / 100 of its track.
    auto* track = card.find_as<Control>("PreviewTrack_fans");
    auto* fill = card.find_as<Control>("PreviewFill_fans");
    ASSERT_TRUE(track && fill);
    // With 65 for the fans the fill must be 65% of the track's width, with half a pixel left for
    // rounding.
    EXPECT_NEAR(fill->size().x, track->size().x * 0.65f, 0.5f);
}

TEST_F(OffersTest, PreviewValuesAreHeldToEighteenAndEightyTwo) {
    Club club;
    // Worked through: 80 + 5 = 85 is held to 82 and 20 - 3 = 17 to 18. The last two pillars have
    // no modifier, yet 17 becomes 18 and 83 becomes 82, so the bounds apply to the sum and not
    // just to the tactic's change.
    club.start_pillars = PillarSet::of(80, 20, 17, 83);
    Tactic tactic;
    tactic.pillar_mods = PillarSet::of(5, -3, 0, 0);
    const int expected[] = {82, 18, 18, 82};
    for (std::size_t p = 0; p < PILLAR_COUNT; ++p)
        EXPECT_EQ(ClubOfferScreen::preview_value(club, tactic, p), expected[p]) << PILLARS[p];
    // The shipped tables never reach either bound.
    for (const Club& c : content().CLUBS())
        for (const Tactic& t : content().TACTICS())
            for (std::size_t p = 0; p < PILLAR_COUNT; ++p) {
                const int raw = c.start_pillars[p] + t.pillar_mods[p];
                // preview_value() limits its result, so equality with the raw sum fails as soon as
                // a change to the club or tactic tables takes a pair below 18 or above 82.
                EXPECT_EQ(ClubOfferScreen::preview_value(c, t, p), raw);
            }
}

TEST_F(OffersTest, CoachAndReputationLines) {
    struct Case {
        int reputation;
        std::string hint, line;
    };
    // Stars are held to one through five: 0 still shows one and 7 shows five. An empty hint gives
    // the default text with the number of offers, and any other hint replaces that text.
    const Case cases[] = {
        {2, "", "İtibar: ★★☆☆☆  •  4 kulüpten resmi teklif masada"},
        {5, "", "İtibar: ★★★★★  •  4 kulüpten resmi teklif masada"},
        {0, "", "İtibar: ★☆☆☆☆  •  4 kulüpten resmi teklif masada"},
        {7, "Yeni teklifler geldi!", "İtibar: ★★★★★  •  Yeni teklifler geldi!"},
    };
    for (const Case& c : cases) {
        open("youth", c.reputation, c.hint);
        EXPECT_EQ(text_of("OffersReputationLine"), c.line);
    }
    // Read after the loop, so these lines belong to the last opening, made with the "youth"
    // tactic.
    EXPECT_EQ(text_of("OffersProfileLine"), "T.D. FATIH KAYA  •  Gençlik Projesi");
    EXPECT_EQ(text_of("OffersTag"), "KULÜPSÜZ TEKNİK DİREKTÖR  •  TEKLİF MASASI");
}

TEST_F(OffersTest, SignCaptionFollowsTheSelectionAndSigningAnnouncesIt) {
    auto& s = open();
    // A club is already selected when the screen opens, and that selection is silent, so the sound
    // counts below come from presses alone.
    EXPECT_EQ(s.selected_club(), "anadolu_kartali");
    EXPECT_EQ(text_of("SignContractButton"), "SÖZLEŞME İMZALA  —  ANADOLU KARTALI");
    EXPECT_TRUE(screen_sounds.calls.empty());

    click("ClubOffer_ege_firtinasi");
    EXPECT_EQ(text_of("SignContractButton"), "SÖZLEŞME İMZALA  —  EGE FIRTINASI");
    EXPECT_EQ(sound_count("play_sfx", "ui_select"), 1);
    // The select sound is the latest call, so `back()` reads its pitch.
    EXPECT_DOUBLE_EQ(screen_sounds.calls.back().pitch_scale, 1.05);
    // The arrows walk the focus over the cards; Enter on a card selects it
    // and goes back to the sign button.
    EXPECT_EQ(tree.focus_owner(), &node("SignContractButton"));
    press_key(Key::Up);
    // Going up from the sign button lands on the card just before it in focus order, which is not
    // the selected one. That lets the next check tell focus from selection.
    EXPECT_EQ(tree.focus_owner(), &node("ClubOffer_toros_demir"));
    EXPECT_EQ(s.selected_club(), "ege_firtinasi") << "moving the focus selects nothing";
    press_key(Key::Down);
    EXPECT_EQ(tree.focus_owner(), &node("SignContractButton"));
    press_key(Key::Down);
    EXPECT_EQ(tree.focus_owner(), &node("SignContractButton")) << "the focus stops at the last control";
    // Focus is on the sign button again, so this goes up to toros_demir, and Enter then selects
    // that card.
    press_key(Key::Up);
    press_key(Key::Enter);
    EXPECT_EQ(s.selected_club(), "toros_demir");
    EXPECT_EQ(tree.focus_owner(), &node("SignContractButton"));

    click("SignContractButton");
    EXPECT_EQ(chosen, std::vector<std::string>{"toros_demir"});
    EXPECT_EQ(screen_sounds.calls.back().operation, "play_trophy");
    EXPECT_TRUE(s.is_visible_in_tree()) << "the controller hides it";
    // Signing neither hides the screen nor moves the focus, so a second Enter announces the same
    // club again. Whoever listens to `club_chosen` has to hide the screen.
    press_key(Key::Enter);
    EXPECT_EQ(chosen.size(), 2u) << "Enter presses the focused sign button";
}

TEST_F(OffersTest, PressingTheSelectedCardAgainReplaysSoundAndPop) {
    open();
    // This reference is used again after the click, which works because selecting a card does not
    // rebuild the cards; opening the screen does.
    Control& card = node("ClubOffer_anadolu_kartali");
    click("ClubOffer_anadolu_kartali");
    // click() runs for just a few frames, so the pop is still under way here and has ended 0.3 s
    // later.
    EXPECT_LT(card.scale.x, 1.0f);
    run(0.3);
    EXPECT_FLOAT_EQ(card.scale.x, 1.0f);
    EXPECT_EQ(sound_count("play_sfx", "ui_select"), 1);
    EXPECT_EQ(text_of("SignContractButton"), "SÖZLEŞME İMZALA  —  ANADOLU KARTALI");
}

TEST_F(OffersTest, EveryOpeningRebuildsFourCardsForTheTactic) {
    open("high_press");
    // Moves the selection off the first club, so that its return to anadolu_kartali after the
    // second opening can be noticed.
    click("ClubOffer_toros_demir");
    open("counter");
    // Eight would mean that the cards of the first opening were still standing.
    EXPECT_EQ(club_cards(), 4);
    EXPECT_EQ(screen->selected_club(), "anadolu_kartali");
    EXPECT_EQ(text_of("SignContractButton"), "SÖZLEŞME İMZALA  —  ANADOLU KARTALI");
    // Counter: budget +5 on the 62 of bogaz_gunesi.
    EXPECT_EQ(node("ClubOffer_bogaz_gunesi").find("Preview_budget")->as_control()->text_for_dump(), "KASA 67");
    // Cards start in, then stand at full size and opacity.
    EXPECT_FLOAT_EQ(node("ClubOffer_toros_demir").opacity(), 1.0f);
}

TEST_F(OffersTest, EditAsksForTheSetupByButtonOrEscape) {
    open();
    click("EditProfileButton");
    press_key(Key::Escape);
    // One request from the button and one from Escape, each with its own back sound and neither
    // signing a club.
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(sound_count("play_ui_back"), 2);
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace veldar
