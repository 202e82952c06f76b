// Every screen and modal by keys alone: it opens with the focus on its main
// control, the arrows and Tab move the focus in the layout's order, Enter
// presses, Escape takes back, and the screen announces what was chosen. The
// ring shows a focused control that is not a button, and only until the next
// pointer press. Modals that open by themselves ignore the first 0.6 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModalTestSupport.h"
#include "ScreenFixture.h"
#include "platform/Renderer.h"
#include "ui/kit/Focus.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/ClubOfferScreen.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/ManagerSetupScreen.h"
#include "ui/screens/PauseSheet.h"
#include "ui/screens/PlayScreen.h"
#include "ui/screens/SeasonSummaryModal.h"
#include "ui/screens/SettingsSheet.h"
#include "ui/screens/TitleScreen.h"
#include "ui/screens/UpdateModal.h"
#include "updates/PackMounter.h"
#include "updates/UrlOpener.h"

namespace veldar {
namespace {

// Stands in for the mounter an UpdateManager must be given: it reports success and touches no
// file, so the update dialog can be built without mounting a pack.
class NoMounter final : public PackMounter {
public:
    bool mount_pack(const std::filesystem::path&) override { return true; }
    void unmount_pack(const std::filesystem::path&) override {}
};
class NoBrowser final : public UrlOpener {
public:
    bool open_url(const std::string&) override { return true; }
};

// Shared state for the key tests. Each screen is built inside a test, its signals are connected to
// lambdas that append to `events`, and the connections are kept in `links`. Whoever opens another
// screen in the same test has to empty both first, or what the last one announced would be counted
// again.
class FocusTable : public testing::ScreenTest {
protected:
    std::string focused() {
        const Control* f = tree.focus_owner();
        return f ? f->name() : "<none>";
    }
    // Sends the down and the up of one key, then runs one step so that callers read the focus
    // after the tree has moved on.
    void press(Key key) {
        tree.key(key, true);
        tree.key(key, false);
        step();
    }
    // What the screens announced, in the order it came; tests compare the whole list, so an extra
    // or repeated event fails as surely as a missing one.
    std::vector<std::string> events;
    std::vector<Connection> links;
    NoMounter mounter;
    NoBrowser browser;
    // Declared after `mounter` and `browser` because members are destroyed in reverse order: the
    // manager goes before the two objects it was given.
    std::unique_ptr<UpdateManager> updates;
};

struct Step {
    Key key;
    std::string focus_after;  // empty: not checked
};
// One screen's script. The strings are worked out when the table is built, but `open` runs only
// when the loop reaches the row, so no two screens of the table stand in the column together.
struct Row {
    const char* screen;
    std::function<void()> open;  // builds, connects `events` and opens it
    std::string first_focus;
    std::vector<Step> steps;
    std::vector<std::string> events;
};

// Plays each row the same way: clear what the last row left, open the screen, check the first
// focus, press the keys one by one, then compare all the events at the end. Events are not checked
// between steps, so a press whose effect matters has to show up in the row's event list.
TEST_F(FocusTable, EveryScreenOpensFocusedMovesByKeysAndAnnouncesWhatWasPressed) {
    const std::vector<Row> rows = {
        {"title",
         [this] {
             // The third Down stays on SettingsButton, so Enter presses that one; Tab then wraps
             // round to PlayButton and Space presses it, giving settings first and start second.
             auto& s = column().add<TitleScreen>(context);
             links.push_back(s.settings_requested.connect([this] { events.push_back("settings_requested"); }));
             links.push_back(s.start_requested.connect([this] { events.push_back("start_requested"); }));
             s.show_title();
         },
         "PlayButton",
         {{Key::Down, "MuseumButton"},
          {Key::Down, "SettingsButton"},
          {Key::Down, "SettingsButton"},  // the version line takes no focus
          {Key::Enter, ""},
          {Key::Tab, "PlayButton"},
          {Key::Space, ""}},
         {"settings_requested", "start_requested"}},
        {"play",
         [this] {
             // Escape and Pause each ask for the pause, which is why the same event is expected
             // twice. The focus stays empty through Left and Tab.
             auto& s = column().add<PlayScreen>(context, silent_widget_sounds());
             links.push_back(s.pause_requested.connect([this] { events.push_back("pause_requested"); }));
             s.open_play();
         },
         "<none>",  // its quick and icon buttons take no focus: the arrows answer the card
         {{Key::Left, "<none>"}, {Key::Tab, "<none>"}, {Key::Escape, ""}, {Key::Pause, ""}},
         {"pause_requested", "pause_requested"}},
        {"setup",
         [this] {
             // Choosing a card sends the focus back to Continue, so the second Up starts from
             // there again. It lands on the normal card although zor is now selected, and the next
             // Up reaches the tactics. The last two Enters choose youth and then continue, hence
             // "youth zor".
             auto& s = column().add<ManagerSetupScreen>(context);
             // The two names are dropped from the event: an untouched profile gets random ones, so
             // a table could not predict them.
             links.push_back(s.setup_completed.connect([this, &s](std::string, std::string, std::string tactic) {
                 events.push_back("setup_completed " + tactic + " " + s.selected_difficulty());
             }));
             s.open_screen();
         },
         "ContinueToOffersButton",
         {{Key::Up, "DifficultyCard_normal"},
          {Key::Right, "DifficultyCard_zor"},
          {Key::Enter, "ContinueToOffersButton"},
          {Key::Up, "DifficultyCard_normal"},
          {Key::Up, "TacticCard_youth"},
          {Key::Enter, "ContinueToOffersButton"},
          {Key::Enter, ""}},
         {"setup_completed youth zor"}},
        {"offers",
         [this] {
             // The first Up lands on the last club and the second on the one before it. Enter
             // selects that club and moves to the sign button, and the next Enter signs. With five
             // clubs the expected id would be the one at index 3, which is size - 2.
             auto& s = column().add<ClubOfferScreen>(context);
             links.push_back(s.club_chosen.connect([this](std::string id) { events.push_back("club_chosen " + id); }));
             s.open_offers(ManagerProfile{"T.D. Fatih Kaya", testing::content().get_tactic("high_press"), 2}, "");
         },
         "SignContractButton",
         {{Key::Up, "ClubOffer_" + testing::content().CLUBS().back().id},
          {Key::Up, ""},
          {Key::Enter, "SignContractButton"},
          {Key::Enter, ""}},
         {"club_chosen " + testing::content().CLUBS()[testing::content().CLUBS().size() - 2].id}},
        {"splash",
         [this] {
             // Only one control takes the focus here, so Down has nowhere to go and must leave it
             // in place rather than clear it.
             auto& s = column().add<ChapterSplash>(context);
             links.push_back(s.dismissed.connect([this] { events.push_back("dismissed"); }));
             s.show_chapter(testing::content().get_chapter(0), 1, "Ege Fırtınası");
         },
         "ChapterContinueButton",
         {{Key::Down, "ChapterContinueButton"}, {Key::Space, ""}},
         {"dismissed"}},
        {"report",
         [this] {
             // Both exits are connected though only leaving is expected: if Enter pressed the
             // wrong button, "continue_club" would appear in the list.
             auto& s = column().add<SeasonSummaryModal>(context);
             links.push_back(s.seek_new_club_requested.connect([this] { events.push_back("seek_new_club"); }));
             links.push_back(s.continue_club_requested.connect([this] { events.push_back("continue_club"); }));
             SeasonReport r;
             r.board_offers_renewal = true;
             s.show_report(r);
             // Waits out the 0.6 s in which the report ignores presses; without it the row's Enter
             // would be swallowed. The paper and the update dialog wait for the same reason.
             run(0.7);
         },
         "ReportStayButton",
         {{Key::Down, "ReportLeaveButton"}, {Key::Up, "ReportStayButton"}, {Key::Tab, "ReportLeaveButton"}, {Key::Enter, ""}},
         {"seek_new_club"}},
        {"paper",
         [this] {
             // Down goes from the wide choice to the row below, Left and Right move within that
             // row, and Tab takes the same way as Right. Enter therefore falls on the codex
             // button.
             auto& s = column().add<GameOverModal>(context);
             links.push_back(s.codex_requested.connect([this] { events.push_back("codex_requested"); }));
             s.show_ending(testing::content().get_ending("squad_low"), RunSummary{}, true);
             run(0.7);
         },
         "GameOverFreeAgentButton",
         {{Key::Down, "GameOverNewManagerButton"},
          {Key::Right, "GameOverCodexButton"},
          {Key::Left, "GameOverNewManagerButton"},
          {Key::Tab, "GameOverCodexButton"},
          {Key::Enter, ""}},
         {"codex_requested"}},
        {"codex",
         [this] {
             // The focus starts on the tab the modal was opened on, not on the first in the row,
             // so the name expected first follows the argument of open_modal.
             auto& s = column().add<CodexModal>(context);
             links.push_back(s.closed.connect([this] { events.push_back("closed"); }));
             s.open_modal(CodexModal::Tab::trophies);
         },
         "CodexTab_trophies",
         {{Key::Right, "CodexTab_endings"}, {Key::Left, "CodexTab_trophies"}, {Key::Escape, ""}},
         {"closed"}},
        {"update dialog",
         [this] {
             UpdateSettings us;
             // A directory of its own under the system's temp folder, named differently from the
             // one in the guard test below, so the two managers share no files.
             us.data_dir = std::filesystem::temp_directory_path() / "veldar_focus_table_updates";
             us.server_url = "https://updates.test";
             us.warn = [](const std::string&) {};
             // The manager is kept in the fixture because the modal is handed a reference to it
             // and goes on being used after this lambda has returned.
             updates = std::make_unique<UpdateManager>(us, mounter, browser);
             auto& s = column().add<UpdateModal>(context, *updates);
             links.push_back(s.closed.connect([this] { events.push_back("closed"); }));
             PendingUpdate offer;
             offer.version = "1.0.3";
             offer.kind = "pck";
             s.show_update(offer);
             run(0.7);
         },
         "UpdateActionButton",
         {{Key::Left, "UpdateLaterButton"}, {Key::Enter, ""}},
         {"closed"}},
        {"pause",
         [this] {
             // The sheet stays open after Settings is pressed and keeps the focus there, so the
             // next Down goes on to the codex button. The last Down finds nothing below the main
             // menu button and stays.
             auto& s = column().add<PauseSheet>(context);
             links.push_back(s.settings_requested.connect([this] { events.push_back("settings_requested"); }));
             links.push_back(s.main_menu_requested.connect([this] { events.push_back("main_menu_requested"); }));
             s.open_sheet();
         },
         "PauseResumeButton",
         {{Key::Down, "PauseSettingsButton"}, {Key::Enter, ""}, {Key::Down, "PauseCodexButton"}, {Key::Down, "PauseMainMenuButton"}, {Key::Down, "PauseMainMenuButton"}, {Key::Enter, ""}},
         {"settings_requested", "main_menu_requested"}},
        {"settings",
         [this] {
             auto& s = column().add<SettingsSheet>(context);
             // Each change sends the whole Settings, not only the field that moved. Left brings
             // the music to 95; Enter on the switch then sends 95 again with the motion now on.
             links.push_back(s.settings_changed.connect([this](Settings v) {
                 events.push_back("music " + std::to_string(v.music_volume) + " motion " +
                                  (v.reduced_motion ? "on" : "off"));
             }));
             links.push_back(s.closed.connect([this] { events.push_back("closed"); }));
             s.open_sheet(Settings{}, true);
         },
         "MusicVolumeSlider",
         {{Key::Left, "MusicVolumeSlider"},
          {Key::Down, "EffectsVolumeSlider"},
          {Key::Down, "ReducedMotionSwitch"},
          {Key::Enter, "ReducedMotionSwitch"},
          {Key::Escape, ""}},
         {"music 95 motion off", "music 95 motion on", "closed"}},
    };
    for (const Row& row : rows) {
        // Adds the screen's name to any failure below, since all rows share the same check lines.
        SCOPED_TRACE(row.screen);
        events.clear();
        links.clear();
        while (column().child_count() > 0) column().remove_child(*column().child(0));
        // Drops any focus left from the last row, so that the first check can only see what this
        // screen itself focused.
        tree.set_focus(nullptr);
        row.open();
        step();
        EXPECT_EQ(focused(), row.first_focus);
        for (const Step& s : row.steps) {
            press(s.key);
            // An empty name skips the check, for keys whose effect is read from the events
            // instead.
            if (!s.focus_after.empty()) EXPECT_EQ(focused(), s.focus_after) << "after key " << static_cast<int>(s.key);
        }
        run(0.4);  // the closing fades end before their events
        EXPECT_EQ(events, row.events);
    }
}

// The controls the play screen and the setup keep out of the keys' way.
TEST_F(FocusTable, BackDiceAndEditButtonsNeverTakeTheFocus) {
    // The names are collected over twelve presses of Tab and judged afterwards, because the test
    // needs both what never came up and what did.
    auto& setup = column().add<ManagerSetupScreen>(context);
    setup.open_screen();
    step();
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        press(Key::Tab);
        seen.push_back(focused());
    }
    for (const char* never : {"SetupBackButton", "RandomNameButton"})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), never), 0) << never;
    // Proves that Tab really travelled through the screen; had the focus never moved, the two
    // "never" checks would pass for nothing.
    EXPECT_NE(std::count(seen.begin(), seen.end(), "FirstNameInput"), 0);
    // Takes the setup away at once, without waiting for a fade, before Tab is tried on the offers.
    setup.hide_now();

    auto& offers = column().add<ClubOfferScreen>(context);
    offers.open_offers(ManagerProfile{"T.D. Fatih Kaya", testing::content().get_tactic("high_press"), 2}, "");
    step();
    for (int i = 0; i < 8; ++i) {
        press(Key::Tab);
        EXPECT_NE(focused(), "EditProfileButton");
    }
}

// Follows one sheet through keys, pointer and keys again. The look depends on the last kind of
// input as well as on which control has the focus.
TEST_F(FocusTable, TheRingShowsForKeysAndHidesForThePointer) {
    auto& sheet = column().add<SettingsSheet>(context);
    sheet.open_sheet(Settings{}, false);
    run(0.4);
    Control* slider = tree.focus_owner();
    // Stops here when nothing has the focus, since the next line dereferences the slider.
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(wants_focus_ring(*slider));
    EXPECT_TRUE(tree.focus_visible());
    EXPECT_FALSE(wants_focus_ring(testing::element(tree, "SettingsCloseButton")));
    // The fullscreen row is left out where the platform has its own.
    EXPECT_FALSE(tree.root().find_visible("FullscreenSwitch"));

    // A press of the pointer hides the focus look until the next key.
    testing::click(tree, "HighContrastSwitch");
    EXPECT_FALSE(tree.focus_visible());
    EXPECT_TRUE(sheet.shown().high_contrast);
    // The cast to a reference throws if the element is not a Button, so a changed control type
    // ends the test here.
    auto& close = dynamic_cast<Button&>(testing::element(tree, "SettingsCloseButton"));
    close.grab_focus();
    // Moves the pointer into a corner, away from the button, so that hovering cannot change the
    // state read next.
    tree.pointer_move({5, 5});
    EXPECT_EQ(close.state(), ButtonState::Normal) << "no focus box after a pointer press";
    press(Key::Up);
    EXPECT_TRUE(tree.focus_visible());
}

// Presses each modal's button by key and pointer inside the guarded time, expects silence, then
// presses once more after it. Every handler writes the same word, so one final check fits all
// three modals.
TEST_F(FocusTable, AModalThatOpensByItselfIgnoresPressesForItsFirstMoments) {
    const struct {
        const char* name;
        std::function<void()> open;
        std::string button;
    } cases[] = {
        {"report",
         [this] {
             auto& s = column().add<SeasonSummaryModal>(context);
             // Both ways out write "pressed", so an early press that reached either button would
             // be seen.
             links.push_back(s.continue_club_requested.connect([this] { events.push_back("pressed"); }));
             links.push_back(s.seek_new_club_requested.connect([this] { events.push_back("pressed"); }));
             SeasonReport r;
             s.show_report(r);
         },
         "ReportStayButton"},
        {"paper",
         [this] {
             auto& s = column().add<GameOverModal>(context);
             links.push_back(s.continue_free_agent_requested.connect([this] { events.push_back("pressed"); }));
             s.show_ending(testing::content().get_ending("fans_low"), RunSummary{}, false);
         },
         "GameOverFreeAgentButton"},
        {"update dialog",
         [this] {
             UpdateSettings us;
             us.data_dir = std::filesystem::temp_directory_path() / "veldar_focus_table_guard";
             us.server_url = "https://updates.test";
             us.warn = [](const std::string&) {};
             updates = std::make_unique<UpdateManager>(us, mounter, browser);
             auto& s = column().add<UpdateModal>(context, *updates);
             links.push_back(s.closed.connect([this] { events.push_back("pressed"); }));
             PendingUpdate offer;
             offer.version = "1.0.3";
             s.show_update(offer);
             // Moves the focus from the action button to Later, so that the accepted Enter closes
             // the dialog and raises the `closed` signal this case listens to.
             testing::element(tree, "UpdateLaterButton").grab_focus();
         },
         "UpdateLaterButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        links.clear();
        while (column().child_count() > 0) column().remove_child(*column().child(0));
        c.open();
        step();
        // Keys, the pointer and Escape within the first 0.6 s: nothing.
        press(Key::Enter);
        testing::click(tree, c.button);
        press(Key::Space);
        // Brings the clock to a little over 0.45 s, still inside the guard, for one late press
        // that must be ignored too.
        run(0.45);
        press(Key::Enter);
        // Lets a closing fade run its course before the check: modals raise their event only when
        // it has ended, so looking at once would miss a press that was wrongly taken.
        run(0.3);
        EXPECT_TRUE(events.empty());
        // Past it, the accept key presses the focused button at once.
        run(0.1);
        press(Key::Enter);
        run(0.4);
        // Exactly one entry: the earlier presses were dropped, not stored up and delivered after
        // the guard.
        EXPECT_EQ(events, std::vector<std::string>{"pressed"});
    }
}

// The volume sliders answer a click on the track, a drag and the keys; the
// switches a press released on them.
TEST_F(FocusTable, SlidersFollowClicksDragsAndKeys) {
    // Works on one slider throughout, each part starting from the value the last one left, so the
    // order of the parts matters.
    auto& sheet = column().add<SettingsSheet>(context);
    std::vector<int> music;
    links.push_back(sheet.settings_changed.connect([&](Settings s) { music.push_back(s.music_volume); }));
    sheet.open_sheet(Settings{}, true);
    run(0.4);
    auto& slider = dynamic_cast<VolumeSlider&>(testing::element(tree, "MusicVolumeSlider"));
    const Rect2 r = slider.global_rect();
    const float y = r.position.y + r.size.y / 2;
    // The knob's centre travels from half a knob inside the left edge to half a knob inside the
    // right one. With a width of 200 and a knob of 20, left lies 10 in and span is 180, so 25 sits
    // at 10 + 45 = 55.
    const float left = r.position.x + VolumeSlider::KNOB / 2, span = r.size.x - VolumeSlider::KNOB;
    testing::click_at(tree, {left + span * 0.25f, y});
    EXPECT_EQ(slider.value(), 25);
    // The press already jumps to 50 before any move. The moves then give 80 and 100, and the
    // release at the same spot sends nothing more, which leaves four entries including the earlier
    // click.
    tree.pointer_down({left + span * 0.5f, y});
    tree.pointer_move({left + span * 0.8f, y});
    tree.pointer_move({left + span * 2.0f, y});  // beyond the end: held at 100
    tree.pointer_up({left + span * 2.0f, y});
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(music, (std::vector<int>{25, 50, 80, 100}));
    EXPECT_EQ(testing::text_of(tree, "MusicVolumeSliderValue"), "100");
    // The press gave it the focus: the keys go on from there.
    EXPECT_EQ(tree.focus_owner(), &slider);
    press(Key::Home);
    EXPECT_EQ(slider.value(), 0);
    // From 0, one press of Right must give exactly one KEY_STEP.
    press(Key::Right);
    EXPECT_EQ(slider.value(), VolumeSlider::KEY_STEP);
    // A switch pressed and released outside it stays as it was.
    const Vec2 at = testing::centre_of(tree, "LargeTextSwitch");
    tree.pointer_down(at);
    // Released 300 below the switch, so the press does not count; the full click after it shows
    // that the same switch does answer.
    tree.pointer_up(at + Vec2{0, 300});
    EXPECT_FALSE(sheet.shown().large_text);
    testing::click(tree, "LargeTextSwitch");
    EXPECT_TRUE(sheet.shown().large_text);
}

}  // namespace
}  // namespace veldar
