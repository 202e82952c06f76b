/*
 * Drives a SceneTree with pointer, wheel, key and text events and checks which control answers and
 * which signals it raises. Most pointer tests share one button and a probe that counts its
 * signals. A press captures the control it lands on, and later moves and the release belong to
 * that control unless a scroll area takes the gesture over. Keys and typed text go to the focused
 * control, and key presses nobody takes come out of unhandled_key as actions. The teardown tests
 * clear the tree from inside a signal, when capture, hover and focus may still refer to nodes
 * being removed.
 */
#include <gtest/gtest.h>


#include "platform/Containers.h"
#include "platform/SceneTree.h"
#include "platform/Widgets.h"

namespace veldar {
namespace {

// Counts the signals of one button. The handlers capture this, so a probe must stay where it was
// built: a copy would keep its own counters at rest while the original's went on rising.
struct ButtonProbe {
    int pressed = 0, down = 0, up = 0, entered = 0, exited = 0;
    std::vector<Connection> links;
    explicit ButtonProbe(Button& b) {
        links.push_back(b.pressed.connect([this] { ++pressed; }));
        links.push_back(b.button_down.connect([this] { ++down; }));
        links.push_back(b.button_up.connect([this] { ++up; }));
        links.push_back(b.mouse_entered.connect([this] { ++entered; }));
        links.push_back(b.mouse_exited.connect([this] { ++exited; }));
    }
};

// Member order matters: the tree must exist before the button is added to it, and the button
// before the probe connects. GoogleTest builds a new fixture for each test, so the counts start at
// zero.
struct Fixture : ::testing::Test {
    SceneTree tree{{720, 1280}};
    Button& button = tree.root().add<Button>("Ok", "TAMAM");
    ButtonProbe probe{button};
    void SetUp() override {
        // Covers x 100 to 300 and y 100 to 180. The tests' usual press point (150, 120) is inside;
        // (10, 10) and (450, 120) are outside.
        button.set_rect(100, 100, 200, 80);
        tree.layout();
    }
};

using Pointer = Fixture;

TEST_F(Pointer, PressAndReleaseInsideIsOnePress) {
    tree.pointer_down({150, 120});
    EXPECT_EQ(button.state(), ButtonState::Pressed);
    // The release need not be at the press point, only inside the button.
    tree.pointer_up({160, 130});
    EXPECT_EQ(probe.down, 1);
    EXPECT_EQ(probe.up, 1);
    EXPECT_EQ(probe.pressed, 1);
}

TEST_F(Pointer, CaptureHoldsUntilReleaseAndReleasingOutsideCancels) {
    auto& other = tree.root().add<Button>("Other", "DİĞER");
    other.set_rect(400, 100, 200, 80);
    ButtonProbe other_probe(other);
    tree.layout();

    tree.pointer_down({150, 120});
    tree.pointer_move({450, 120});  // over the other button, still captured by the first
    EXPECT_EQ(tree.pointer_capture(), &button);
    // Capture and the pressed look are separate: outside its rectangle the button stops looking
    // pressed but keeps the gesture.
    EXPECT_FALSE(button.is_pressed());
    tree.pointer_up({450, 120});
    // button_up comes even when the release cancels, so whatever began on button_down can end;
    // only pressed is withheld.
    EXPECT_EQ(probe.up, 1);
    EXPECT_EQ(probe.pressed, 0);
    EXPECT_EQ(other_probe.down, 0);
    EXPECT_EQ(other_probe.pressed, 0);

    // Coming back inside before the release still counts.
    tree.pointer_down({150, 120});
    tree.pointer_move({450, 120});
    tree.pointer_move({150, 120});
    tree.pointer_up({150, 120});
    EXPECT_EQ(probe.pressed, 1);
}

TEST_F(Pointer, HoverEntersAndLeavesOnce) {
    tree.pointer_move({10, 10});
    tree.pointer_move({150, 120});
    // Still inside the button, so this must not raise mouse_entered a second time.
    tree.pointer_move({160, 125});
    EXPECT_EQ(probe.entered, 1);
    EXPECT_EQ(button.state(), ButtonState::Hover);
    tree.pointer_move({10, 10});
    EXPECT_EQ(probe.exited, 1);
    EXPECT_EQ(tree.hovered(), nullptr);
}

TEST_F(Pointer, HitTestHonoursTheDrawingTransform) {
    // The pivot is in the button's own coordinates, here its centre, which lies at (200, 140) in
    // the tree. Scaling by 2 around it puts the left edge at 200 - 2 × 100 = 0 and the top at 140
    // - 2 × 40 = 60. The press at (20, 120) therefore hits, though it is outside the unscaled
    // rectangle. No layout() follows, so the hit test has to use the transform as it stands at the
    // press.
    button.pivot = {100, 40};
    button.scale = {2, 2};  // drawn from x 0 to 400 now
    tree.pointer_down({20, 120});
    tree.pointer_up({20, 120});
    EXPECT_EQ(probe.pressed, 1);
}

TEST_F(Pointer, FiltersStopPassAndIgnore) {
    // An overlay over the button: Stop swallows the press, Ignore lets it through.
    auto& overlay = tree.root().add<ColorRect>("Overlay");
    // Covers the whole viewport and was added after the button, so it is asked first.
    overlay.set_rect(0, 0, 720, 1280);
    tree.layout();
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    EXPECT_EQ(probe.down, 0);

    overlay.mouse_filter = MouseFilter::Ignore;
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    EXPECT_EQ(probe.pressed, 1);

    // A Pass child offers the unused press to its parent button.
    overlay.visible = false;
    auto& badge = button.add<Control>("Badge");
    // Relative to the button: the badge covers (100, 100) to (150, 150) in the tree, so the
    // presses at (110, 110) land on it.
    badge.set_rect(0, 0, 50, 50);
    badge.mouse_filter = MouseFilter::Pass;
    tree.layout();
    tree.pointer_down({110, 110});
    tree.pointer_up({110, 110});
    // One press came through the ignored overlay and one through the Pass badge.
    EXPECT_EQ(probe.pressed, 2);

    badge.mouse_filter = MouseFilter::Stop;
    tree.pointer_down({110, 110});
    tree.pointer_up({110, 110});
    // Unchanged: a child set to Stop keeps the press from its parent button.
    EXPECT_EQ(probe.pressed, 2);
}

TEST_F(Pointer, ScrollAreaTakesADragFromAButtonInsideIt) {
    auto& scroll = tree.root().add<ScrollArea>("Scroll");
    // Shows 200 px of a list of five buttons, each at least 120 px high. At least 600 px of
    // content leaves ample room for the 100 px drag and the wheel step after it.
    scroll.set_rect(0, 300, 300, 200);
    auto& list = scroll.add<VBox>("List");
    auto& row = list.add<Button>("Row", "SATIR");
    row.custom_minimum_size = {0, 120};
    for (int i = 0; i < 4; ++i) list.add<Button>("More" + std::to_string(i), "X").custom_minimum_size = {0, 120};
    ButtonProbe row_probe(row);
    tree.layout();

    tree.pointer_down({100, 350});
    tree.pointer_move({100, 345});  // a small jitter stays a press
    EXPECT_EQ(tree.pointer_capture(), &row);
    tree.pointer_move({100, 250});
    // Past the drag threshold the capture moves from the row to the scroll area.
    EXPECT_EQ(tree.pointer_capture(), &scroll);
    tree.pointer_up({100, 250});
    EXPECT_EQ(row_probe.pressed, 0);
    // The row gets its button_up when it loses the gesture, without a pressed, so it is not left
    // held down.
    EXPECT_EQ(row_probe.up, 1);
    // The offset is counted from the press point, 350 - 250 = 100, so the distance covered before
    // the takeover is not lost.
    EXPECT_FLOAT_EQ(scroll.scroll(), 100);

    tree.wheel({100, 350}, 1);
    EXPECT_FLOAT_EQ(scroll.scroll(), 100 + scroll.wheel_step);
}

// Records the actions of unhandled keys in order and drops the key itself. The handler captures
// this, so the log must not be moved or copied while it is connected.
struct KeyLog {
    std::vector<KeyAction> actions;
    Connection link;
    explicit KeyLog(SceneTree& t) {
        link = t.unhandled_key.connect([this](KeyAction a, Key) { actions.push_back(a); });
    }
};

TEST_F(Pointer, KeysNoControlTookReachTheUnhandledHandler) {
    KeyLog log(tree);
    // Key::A has no action, yet it still reaches the handler, as KeyAction::None.
    const struct {
        Key key;
        KeyAction action;
    } cases[] = {{Key::Enter, KeyAction::Accept}, {Key::KeypadEnter, KeyAction::Accept}, {Key::Space, KeyAction::Accept},
                 {Key::Left, KeyAction::Left},     {Key::Right, KeyAction::Right},      {Key::A, KeyAction::None}};
    for (const auto& c : cases) tree.key(c.key, true);
    tree.key(Key::Left, false);       // releases are not actions
    tree.key(Key::Left, true, true);  // nor are a held key's repeats
    // An exact size also proves that the release and the repeat added nothing. It has to stop the
    // test, because the loop below indexes actions.
    ASSERT_EQ(log.actions.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log.actions[i], cases[i].action) << i;
}

TEST(Keys, NamesAndCharactersResolveToTheirKeys) {
    // Case does not matter, and Return and Esc are accepted beside Enter and Escape. The whole
    // name has to match, so "Enterr" gives Unknown, as does a single letter outside ASCII.
    const struct {
        const char* name;
        Key key;
    } cases[] = {{"w", Key::W},          {"W", Key::W},         {"7", Key::Num7},     {"Return", Key::Enter},
                 {"enter", Key::Enter},  {"ESCAPE", Key::Escape}, {"Esc", Key::Escape}, {"Space", Key::Space},
                 {"Left", Key::Left},    {"F11", Key::F11},     {"KeypadEnter", Key::KeypadEnter},
                 {"", Key::Unknown},     {"ş", Key::Unknown},   {"F13", Key::Unknown}, {"Enterr", Key::Unknown}};
    for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
    EXPECT_EQ(key_for_char('Q'), Key::Q);
    EXPECT_EQ(key_for_char('-'), Key::Unknown);
}

TEST_F(Pointer, AFocusedButtonTakesAcceptButNotArrows) {
    KeyLog log(tree);
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    ASSERT_TRUE(button.has_focus());
    tree.key(Key::Enter, true);
    // The click made the first press and Enter the second.
    EXPECT_EQ(probe.pressed, 2);
    tree.key(Key::Right, true);
    // Right is the only entry, which shows that the button consumed Enter and did not pass it on.
    EXPECT_EQ(log.actions, std::vector<KeyAction>{KeyAction::Right});

    // Focus off by option: the click does not focus, Enter goes unhandled.
    button.release_focus();
    button.focus_mode = FocusMode::None;
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    EXPECT_FALSE(button.has_focus());
    tree.key(Key::Enter, true);
    EXPECT_EQ(log.actions.back(), KeyAction::Accept);
}

TEST_F(Pointer, DisabledButtonsIgnoreThePointer) {
    button.disabled = true;
    tree.pointer_down({150, 120});
    tree.pointer_up({150, 120});
    EXPECT_EQ(probe.down + probe.pressed, 0);
    // The pointer still rests on the button, but Disabled wins over Hover.
    EXPECT_EQ(button.state(), ButtonState::Disabled);
}

TEST(PointerTeardown, AHandlerThatClearsTheScreenEndsTheGestureSafely) {
    // A screen change straight from a button's signal, at each point of a gesture.
    for (int when = 0; when < 3; ++when) {
        SceneTree tree{{720, 1280}};
        auto& holder = tree.root().add<Control>("Holder");
        holder.mouse_filter = MouseFilter::Stop;
        holder.set_rect(0, 0, 720, 1280);
        auto& b = holder.add<Button>("Go", "DEVAM");
        b.set_rect(100, 100, 200, 80);
        tree.layout();
        Signal<>& sig = when == 0 ? b.button_down : when == 1 ? b.button_up : b.pressed;
        // Clearing removes the button while its own signal is still being raised. From then on b
        // and sig must not be used.
        Connection c = sig.connect([&tree] { tree.clear(); });
        // The full gesture is sent in every pass. When button_down clears the tree, the move and
        // the release arrive with the button already gone and must find no capture or hover left
        // over.
        tree.pointer_down({150, 140});
        tree.pointer_move({160, 140});
        tree.pointer_up({160, 140});
        EXPECT_EQ(tree.root().child_count(), 0u) << when;
        EXPECT_EQ(tree.hovered(), nullptr) << when;
        // The next gesture is not swallowed by a capture of the dead button.
        auto& next = tree.root().add<Button>("Next", "SONRAKİ");
        // Same place as the removed button, so the new press differs only in which node is there.
        next.set_rect(100, 100, 200, 80);
        tree.layout();
        int presses = 0;
        Connection p = next.pressed.connect([&] { ++presses; });
        tree.pointer_down({150, 140});
        tree.pointer_up({150, 140});
        EXPECT_EQ(presses, 1) << when;
    }
    for (int when = 0; when < 2; ++when) {  // the same from the accept key
        SceneTree tree{{720, 1280}};
        auto& b = tree.root().add<Button>("Go", "DEVAM");
        b.set_rect(100, 100, 200, 80);
        tree.set_focus(&b);
        // The accept key raises button_down and button_up from one key press; no release is sent,
        // yet the second pass clears the tree too.
        Connection c = (when == 0 ? b.button_down : b.button_up).connect([&tree] { tree.clear(); });
        tree.key(Key::Enter, true);
        EXPECT_EQ(tree.root().child_count(), 0u) << when;
        EXPECT_EQ(tree.focus_owner(), nullptr) << when;
    }
}

TEST(TextInputLimits, CountsCharactersNotBytes) {
    SceneTree tree;
    auto& input = tree.root().add<TextInput>("Name");
    input.set_rect(0, 0, 300, 50);
    input.max_length = 5;
    std::vector<std::string> changes;
    Connection c = input.text_changed.connect([&](std::string t) { changes.push_back(t); });

    // The rows build on one another. After two rows the field holds four characters, so of
    // "ğİstanbul" only the first still fits under the limit of five.
    const struct {
        const char* typed;
        const char* expected;
    } steps[] = {
        {"Şü", "Şü"},        // two characters, four bytes
        {"kr\xC3", "Şükr"},  // a broken trailing byte is dropped
        {"ğİstanbul", "Şükrğ"},  // cut at the limit
        {"x", "Şükrğ"},      // full: nothing more
    };
    for (const auto& s : steps) {
        // Focusing the field again must leave its text and caret alone, since each row types on
        // from the last.
        tree.set_focus(&input);
        tree.text_input(s.typed);
        EXPECT_EQ(input.text(), s.expected) << s.typed;
    }
    // Four rows but three changes: typing into the full field raises no signal.
    EXPECT_EQ(changes.size(), 3u);
    // The caret counts characters too; the same text is eight bytes long.
    EXPECT_EQ(input.caret(), 5u);

    tree.key(Key::Backspace, true);  // removes a whole character
    EXPECT_EQ(input.text(), "Şükr");
    tree.key(Key::Home, true);
    tree.text_input("A");
    EXPECT_EQ(input.text(), "AŞükr");

    // The limit holds for text set from code as well as for typing.
    input.set_text("İSTANBUL");
    EXPECT_EQ(input.text(), "İSTAN");
}

TEST(TextInputLimits, TheInputMethodsCompositionWaitsAtTheCaretUntilCommitted) {
    SceneTree tree;
    auto& input = tree.root().add<TextInput>("Name");
    input.set_rect(0, 0, 300, 50);
    input.max_length = 4;
    int changes = 0;
    Connection c = input.text_changed.connect([&](std::string) { ++changes; });
    tree.set_focus(&input);
    tree.text_input("Ay");
    // Puts the caret in front of "Ay", so the commit below has to land before it.
    tree.key(Key::Home, true);

    tree.text_editing("ş", 1);
    EXPECT_EQ(input.composition(), "ş");
    EXPECT_EQ(input.text(), "Ay");  // not part of the text until committed
    tree.text_editing("şe", 2);     // the composition grows in place
    EXPECT_EQ(input.composition(), "şe");
    tree.text_input("şeh");         // the commit replaces it, within the limit
    EXPECT_EQ(input.composition(), "");
    // The limit of four leaves room for two characters beside "Ay", so the "h" of the commit is
    // cut.
    EXPECT_EQ(input.text(), "şeAy");
    // One for "Ay" and one for the commit; a composition on its own raises no text_changed.
    EXPECT_EQ(changes, 2);

    tree.text_editing("ı\x01", 5);  // control bytes dropped
    EXPECT_EQ(input.composition(), "ı");
    tree.set_focus(nullptr);        // leaving the field abandons it
    EXPECT_EQ(input.composition(), "");
    tree.text_editing("x", 0);      // nothing focused: nobody takes it
    EXPECT_EQ(input.composition(), "");
}

TEST(TextInputLimits, KeepsArrowsAndSubmitsOnEnter) {
    SceneTree tree;
    auto& input = tree.root().add<TextInput>("Name");
    input.set_rect(0, 0, 300, 50);
    KeyLog log(tree);
    std::string submitted;
    Connection c = input.text_submitted.connect([&](std::string t) { submitted = t; });
    bool ime = false;
    // The tree reports here when a text field gains or loses focus; the rectangle it passes along
    // is not needed in this test.
    tree.on_text_input_wanted = [&](bool wanted, Rect2) { ime = wanted; };
    tree.pointer_down({10, 10});
    tree.pointer_up({10, 10});
    EXPECT_TRUE(ime);
    tree.text_input("Fatih");
    tree.key(Key::Left, true);
    tree.key(Key::Enter, true);
    // The field took both Left and Enter, so neither reached the unhandled handler.
    EXPECT_TRUE(log.actions.empty());
    // Left had moved the caret off the end, but the whole text is submitted, not just the part
    // before the caret.
    EXPECT_EQ(submitted, "Fatih");
    tree.pointer_down({600, 600});  // clicking elsewhere ends the typing
    EXPECT_FALSE(input.has_focus());
    EXPECT_FALSE(ime);
}

}  // namespace
}  // namespace veldar
