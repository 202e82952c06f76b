// The setup screen as a player meets it: the pre-fill from the profile, the
// names it sends on Continue, the sixteen-letter fields, the one selected
// tactic, the dice and the way back.
#include <gtest/gtest.h>

#include <algorithm>

#include "CareerFixture.h"
#include "ui/kit/Theme.h"
#include "ui/screens/ManagerSetupScreen.h"
#include "ui/screens/SelectableCard.h"

namespace veldar {
namespace {

using testing::content;

using Completed = std::vector<std::string>;

class SetupTest : public testing::CareerTest {
protected:
    // Builds the screen on first use; every call opens it again.
    ManagerSetupScreen& open() {
        // Connects the signals only when the screen is built. Connecting on every call would
        // record each event once per opening, and the tests that open several times count them.
        if (!screen) {
            screen = &column().add<ManagerSetupScreen>(context);
            subs.push_back(screen->setup_completed.connect(
                [this](std::string f, std::string l, std::string t) { completed.push_back({f, l, t}); }));
            subs.push_back(screen->back_requested.connect([this] { ++backs; }));
        }
        screen->open_screen();
        // Gives the entrance time to end, so that clicks land on controls at rest.
        run(0.6);
        return *screen;
    }
    // Empties the field, clicks it for the focus and sends the text as typed input. Typed text
    // goes to whichever field has the focus, and only this way passes through the field's own
    // length limit as a player's typing would.
    void type_into(const std::string& input, const std::string& text) {
        auto& field = node<TextInput>(input);
        field.set_text("");
        click(input);
        tree.text_input(text);
        step();
    }
    // Lists the tactics whose badge is visible, in the table's order. An empty list means no card
    // looks selected, and more than one entry would mean two do.
    std::vector<std::string> badges_shown() {
        std::vector<std::string> on;
        for (const Tactic& t : content().TACTICS())
            if (Node* b = node("TacticCard_" + t.id).find("SelectedBadge"); b && b->visible) on.push_back(t.id);
        return on;
    }

    // Null until open() is first called; the column holds the screen. Several tests name a local
    // reference `screen` too, which hides this pointer.
    ManagerSetupScreen* screen = nullptr;
    // One entry for each Continue, as first name, last name and tactic id.
    std::vector<Completed> completed;
    int backs = 0;
    std::vector<Connection> subs;
};

TEST_F(SetupTest, AFreshProfileOpensWithARandomNameAndHighPress) {
    auto& screen = open();
    const auto& firsts = content().RANDOM_FIRST_NAMES();
    const auto& lasts = content().RANDOM_LAST_NAMES();
    // The names are random, so the test asks only that each comes from its own list.
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), text_of("FirstNameInput")), firsts.end());
    EXPECT_NE(std::find(lasts.begin(), lasts.end(), text_of("LastNameInput")), lasts.end());
    EXPECT_EQ(screen.selected_tactic(), "high_press");
    EXPECT_EQ(badges_shown(), std::vector<std::string>{"high_press"});
    EXPECT_TRUE(screen_sounds.calls.empty()) << "the pre-fill is silent";
}

TEST_F(SetupTest, StoredNamesShowAsStoredAndContinueTrimsAndFallsBack) {
    struct Case {
        std::string stored_first, stored_last, typed_first, typed_last;
        bool type;
        Completed sent;
    };
    // The first case types nothing and leaves the empty last name to fall back to Kaya. The second
    // loses its outer spaces but keeps the one inside "Veli Can". The third is blank throughout,
    // with a tab and a wide U+3000 space, so both names fall back.
    const Case cases[] = {
        {"Ayşe", "", "", "", false, {"Ayşe", "Kaya", "counter"}},
        {"Ayşe", "Demir", "  Ali  ", " Veli Can ", true, {"Ali", "Veli Can", "counter"}},
        {"Ayşe", "Demir", "   ", "\t \u3000", true, {"Fatih", "Kaya", "counter"}},
    };
    for (const Case& c : cases) {
        // Saved before open(), because the fields are filled from the profile as the screen opens.
        profile.save_manager_prefs(c.stored_first, c.stored_last, "counter");
        completed.clear();
        open();
        EXPECT_EQ(text_of("FirstNameInput"), c.stored_first);
        EXPECT_EQ(text_of("LastNameInput"), c.stored_last);
        if (c.type) {
            type_into("FirstNameInput", c.typed_first);
            type_into("LastNameInput", c.typed_last);
        }
        click("ContinueToOffersButton");
        // Stops the test unless exactly one entry came, since the next line reads it by index.
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0], c.sent);
    }
}

TEST_F(SetupTest, NameFieldsTakeTurkishLettersUpToSixteen) {
    // The limit counts letters, not bytes: Ç takes two bytes in UTF-8, yet 3 + 3 + 4 + 3 letters
    // and "İsi" make the sixteen that stay.
    profile.save_manager_prefs("ÇokÇokUzunBirİsimDaha", "Kaya", "youth");
    open();
    EXPECT_EQ(text_of("FirstNameInput"), "ÇokÇokUzunBirİsi") << "a hand-edited profile is cut to 16 letters";

    // Eighteen letters are sent at once; the field keeps the first sixteen and drops X and Y
    // instead of refusing the whole text.
    type_into("LastNameInput", "ĞÜŞİÖÇĞÜŞİÖÇĞÜŞİXY");
    EXPECT_EQ(text_of("LastNameInput"), "ĞÜŞİÖÇĞÜŞİÖÇĞÜŞİ");
    // An input method composes, then commits.
    type_into("FirstNameInput", "Ş");
    // Text still being composed is kept apart from the field's text. The commit that follows puts
    // it in once, so the result is "Şık" and the ı is not doubled.
    tree.text_editing("ı", 1);
    step();
    EXPECT_EQ(node<TextInput>("FirstNameInput").composition(), "ı");
    tree.text_input("ı");
    tree.text_input("k");
    step();
    EXPECT_EQ(text_of("FirstNameInput"), "Şık");
}

TEST_F(SetupTest, ExactlyOneCardShowsSelectedAndAPressReplaysSoundAndPop) {
    auto& screen = open();
    for (const Tactic& t : content().TACTICS()) {
        screen_sounds.calls.clear();
        click("TacticCard_" + t.id);
        EXPECT_EQ(screen.selected_tactic(), t.id);
        EXPECT_EQ(badges_shown(), std::vector<std::string>{t.id});
        // One sound per press, even for the card that was selected when the screen opened.
        ASSERT_EQ(screen_sounds.calls.size(), 1u);
        EXPECT_EQ(screen_sounds.calls[0].key, "ui_select");
        EXPECT_DOUBLE_EQ(screen_sounds.calls[0].volume_db, -5.0);
        EXPECT_DOUBLE_EQ(screen_sounds.calls[0].pitch_scale, 1.06);
    }
    // The selected card pressed again: the sound and the pop once more, nothing else.
    auto& card = node("TacticCard_youth");
    // Lets the pop of the last press finish, so that the scale measured next starts from 1.
    run(0.4);
    EXPECT_FLOAT_EQ(card.scale.x, 1.0f);
    screen_sounds.calls.clear();
    click("TacticCard_youth");
    EXPECT_LT(card.scale.x, 1.0f);
    EXPECT_EQ(sound_count("play_sfx", "ui_select"), 1);
    EXPECT_EQ(badges_shown(), std::vector<std::string>{"youth"});
    run(0.3);
    EXPECT_FLOAT_EQ(card.scale.x, 1.0f);
}

TEST_F(SetupTest, AStoredTacticOutsideTheTableSelectsNoCardAndIsSentAsStored) {
    // An id the tactic table does not have: the screen neither corrects it nor falls back to a
    // default, and passes it on unchanged.
    profile.save_manager_prefs("Kaan", "Yücel", "tiki_taka");
    open();
    EXPECT_TRUE(badges_shown().empty());
    click("ContinueToOffersButton");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], (Completed{"Kaan", "Yücel", "tiki_taka"}));
}

TEST_F(SetupTest, DiceReplacesATypedNameWithOneClick) {
    open();
    type_into("FirstNameInput", "Zzz");
    type_into("LastNameInput", "Qqq");
    screen_sounds.calls.clear();
    click("RandomNameButton");
    const auto& firsts = content().RANDOM_FIRST_NAMES();
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), text_of("FirstNameInput")), firsts.end());
    EXPECT_NE(text_of("LastNameInput"), "Qqq");
    // The whole list is compared, so filling the two fields may not add a sound of its own.
    EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_ui_click"});
}

TEST_F(SetupTest, DifficultyRowStartsFromTheProfileAndTakesPointerAndKeys) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // A profile without the key reads "normal"; so does a level the table lacks.
    for (const Case& c : {Case{"normal", "normal"}, Case{"zor", "zor"}, Case{"kabus", "normal"}}) {
        // Each pass stores another level and opens the same screen again, which must take its
        // selection from the profile and not keep the one from the pass before.
        profile.save_manager_prefs("Kaan", "Yücel", "counter", c.stored);
        auto& screen = open();
        EXPECT_EQ(screen.selected_difficulty(), c.shown) << c.stored;
        EXPECT_TRUE(node<SelectableCard>(std::string("DifficultyCard_") + c.shown).looks_selected()) << c.stored;
    }
    // The profile still holds "kabus", so normal is already selected here. The click on it changes
    // nothing but must still play its sound.
    auto& screen = open();
    screen_sounds.calls.clear();
    click("DifficultyCard_normal");
    EXPECT_EQ(screen.selected_difficulty(), "normal");
    EXPECT_FALSE(node<SelectableCard>("DifficultyCard_zor").looks_selected());
    EXPECT_EQ(sound_count("play_sfx", "ui_select"), 1);
    // By keys: Up from Continue reaches the difficulty row, Right its other
    // card, Enter selects it; the tactic stays.
    EXPECT_EQ(tree.focus_owner(), &node("ContinueToOffersButton"));
    press_key(Key::Up);
    EXPECT_EQ(tree.focus_owner(), &node("DifficultyCard_normal"));
    press_key(Key::Right);
    EXPECT_EQ(tree.focus_owner(), &node("DifficultyCard_zor"));
    EXPECT_EQ(screen.selected_difficulty(), "normal") << "moving the focus selects nothing";
    press_key(Key::Enter);
    EXPECT_EQ(screen.selected_difficulty(), "zor");
    // Selecting a card by key hands the focus back to Continue, so one more Enter would go on.
    EXPECT_EQ(tree.focus_owner(), &node("ContinueToOffersButton"));
    EXPECT_EQ(screen.selected_tactic(), "counter");
    // Each level says in a line what it means.
    EXPECT_EQ(node<Label>("DifficultyLine_zor").text(), ManagerSetupScreen::difficulty_line("zor"));
    EXPECT_FALSE(node<Label>("DifficultyLine_normal").text().empty());
    EXPECT_TRUE(node<SelectableCard>("DifficultyCard_zor").looks_selected());
    EXPECT_FALSE(node<SelectableCard>("DifficultyCard_normal").looks_selected());
    // Gives the focus to a text field: Left belongs to the caret there and must not reach the
    // difficulty cards.
    click("FirstNameInput");
    press_key(Key::Left);
    EXPECT_EQ(screen.selected_difficulty(), "zor") << "arrows in a name field move the caret";
}

TEST_F(SetupTest, KeysMoveTheSelectionContinueAndGoBack) {
    auto& screen = open();
    EXPECT_EQ(screen.selected_tactic(), "high_press");
    // Up from Continue: the difficulty row, then the tactics from the last.
    for (int i = 0; i < 3; ++i) press_key(Key::Up);
    EXPECT_EQ(tree.focus_owner(), &node("TacticCard_counter"));
    press_key(Key::Up);
    press_key(Key::Down);
    EXPECT_EQ(tree.focus_owner(), &node("TacticCard_counter"));
    EXPECT_EQ(screen.selected_tactic(), "high_press") << "moving the focus selects nothing";
    // Space selects as Enter does, and likewise sends the focus to Continue, where the next Enter
    // completes the setup.
    press_key(Key::Space);
    EXPECT_EQ(screen.selected_tactic(), "counter");
    EXPECT_EQ(tree.focus_owner(), &node("ContinueToOffersButton"));
    press_key(Key::Enter);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0][2], "counter");
    EXPECT_EQ(sound_count("play_sfx", "ui_select"), 2) << "the card and Continue";
    // Tab walks the name fields too; Up and Down leave a field.
    press_key(Key::Tab);
    EXPECT_EQ(tree.focus_owner(), &node("FirstNameInput"));
    press_key(Key::Tab);
    EXPECT_EQ(tree.focus_owner(), &node("LastNameInput"));
    press_key(Key::Down);
    EXPECT_EQ(tree.focus_owner(), &node("TacticCard_high_press"));

    // Escape and the back button lead to the same event and the same sound; each adds one to both
    // counts.
    press_key(Key::Escape);
    EXPECT_EQ(backs, 1);
    click("SetupBackButton");
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(sound_count("play_ui_back"), 2);
    // The back and dice buttons never take the keyboard focus.
    EXPECT_NE(tree.focus_owner(), &node("SetupBackButton"));
}

TEST_F(SetupTest, ContentTallerThanTheColumnScrollsByWheelDragAndKeys) {
    // Only 640 high, so that the page no longer fits and has something to scroll.
    column().set_rect(0, 0, 720, 640);
    open();
    auto& scroll = node<ScrollArea>("ManagerSetupScreenPageScroll");
    // Without any overflow none of the scroll checks below would mean anything, so the test stops
    // here.
    ASSERT_GT(scroll.max_scroll(), 0.0f);
    tree.wheel({360, 400}, 2);
    step();
    EXPECT_GT(scroll.scroll(), 0.0f);
    press_key(Key::Home);
    EXPECT_EQ(scroll.scroll(), 0.0f);
    press_key(Key::PageDown);
    EXPECT_GT(scroll.scroll(), 0.0f);
    press_key(Key::Home);
    // A drag that starts on a card scrolls the page (the press still selects the card).
    tree.pointer_down({360, 500});
    // Moves from 500 up to 300 in steps of 10, with a step of the tree after each, as a finger
    // would. The page should follow by the 200 travelled, give or take 12.
    for (int y = 490; y >= 300; y -= 10) {
        tree.pointer_move({360, static_cast<float>(y)});
        step();
    }
    tree.pointer_up({360, 300});
    step();
    EXPECT_NEAR(scroll.scroll(), 200.0f, 12.0f);
    // Moving the focus brings the focused card into view.
    press_key(Key::Home);
    // Home has put the page back at the top; two Ups lead past the difficulty row to the last
    // tactic, which the page must bring into view by itself.
    for (int i = 0; i < 2; ++i) press_key(Key::Up);
    const Rect2 view = scroll.global_rect();
    const Rect2 card = node("TacticCard_youth").global_rect();
    EXPECT_GE(card.position.y, view.position.y);
    EXPECT_LE(card.end().y, view.end().y);
}

// On a tall phone's column, and in large text, the main button waits in a bar
// pinned under the page, in view without scrolling, and keeps the focus and
// Enter; back on the canvas's 1280 it ends the page again.
TEST_F(SetupTest, TallColumnOrLargeTextPinsTheMainButtonUnderThePage) {
    // Looks the parent up afresh on each call, because the button is moved from one parent to the
    // other as the column changes.
    const auto parent_of_button = [this] { return node("ContinueToOffersButton").parent()->name(); };
    open();
    EXPECT_EQ(parent_of_button(), "ManagerSetupScreenPageColumn");
    EXPECT_FALSE(shows("ManagerSetupScreenActionBar"));

    tree.set_viewport_size({720, 1560});
    // The viewport and the column are resized together, and the run after them gives the screen
    // time to notice and lay itself out.
    column().set_rect(0, 0, 720, 1560);
    run(0.1);
    EXPECT_EQ(parent_of_button(), "ManagerSetupScreenActionBar");
    const Rect2 button = node("ContinueToOffersButton").global_rect();
    // The button has to lie within the 280 added below the canvas's usual height, between 1280 and
    // 1560.
    EXPECT_GE(button.position.y, 1280);
    EXPECT_LE(button.end().y, 1560);
    // The page must end where the bar begins, so that nothing scrolls under the button; half a
    // unit is allowed for rounding.
    EXPECT_LE(node("ManagerSetupScreenPageScroll").global_rect().end().y,
              node("ManagerSetupScreenActionBar").global_rect().position.y + 0.5f);
    // Changing the parent must not cost the button its focus, or the Enter that follows would do
    // nothing.
    EXPECT_TRUE(node("ContinueToOffersButton").has_focus());
    press_key(Key::Enter);
    EXPECT_EQ(completed.size(), 1u);

    tree.set_viewport_size({720, 1280});
    column().set_rect(0, 0, 720, 1280);
    run(0.1);
    EXPECT_EQ(parent_of_button(), "ManagerSetupScreenPageColumn");
    EXPECT_FALSE(shows("ManagerSetupScreenActionBar"));
}

TEST_F(SetupTest, LargeTextPinsTheMainButtonOnTheCanvasToo) {
    // The large text setting is global. The destructor switches it off however the test ends, so a
    // failure here does not change the layout for the tests that follow.
    struct LargeText {
        LargeText() { theme::set_large_text(true); }
        ~LargeText() { theme::set_large_text(false); }
    } large_text;
    open();
    // The column keeps its normal height here, so the larger text alone has moved the button into
    // the bar.
    EXPECT_EQ(node("ContinueToOffersButton").parent()->name(), "ManagerSetupScreenActionBar");
    EXPECT_LE(node("ContinueToOffersButton").global_rect().end().y, 1280);
}

}  // namespace
}  // namespace veldar
