// The shared shape of screens and modals: hidden until opened, an entrance,
// one close per opening, no step and no pointer while closed, Escape for the
// topmost modal only.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/Widgets.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {
namespace {

// A screen with a 0.2 s fade each way, counting its steps.
class ProbeScreen final : public ScreenBase {
public:
    ProbeScreen(std::string name, const ScreenContext& context) : ScreenBase(std::move(name), context) {
        // Counts the signal apart from the on_closed() hook, so a test can tell a close that ran
        // the hook from one that also told its listeners.
        count_closed_ = closed.connect([this] { ++closed_signals; });
    }
    void show(int value) {
        shown = value;
        open();
    }
    int shown = 0;
    int steps = 0;
    int closed_hooks = 0;
    int closed_signals = 0;

private:
    void entrance(Tween& tw) override {
        // Set at once rather than by the tween, so a test reads 0 right after show(), before any
        // frame. A reopening in the middle of an exit also starts again from 0.
        set_opacity(0);
        tw.property(*this, Prop::Opacity, 1.0f, 0.2);
    }
    void exit(Tween& tw) override { tw.property(*this, Prop::Opacity, 0.0f, 0.2); }
    void step(double) override { ++steps; }
    void on_closed() override { ++closed_hooks; }
    Connection count_closed_;
};

// A modal that counts the Escapes it is given. With keep_open set it claims the key and stays;
// otherwise it leaves the answer to ModalBase.
class EscapeProbe final : public ModalBase {
public:
    using ModalBase::ModalBase;
    void show() { open(); }
    int escapes = 0;
    bool keep_open = false;

private:
    // These 0.2 s matter to the tests: after a close the modal is no longer open but still
    // visible, and in that time it still covers what lies below.
    void exit(Tween& tw) override { tw.property(*this, Prop::Opacity, 0.0f, 0.2); }
    bool on_escape() override {
        ++escapes;
        if (keep_open) return true;
        return ModalBase::on_escape();
    }
};

// A full-column screen with a back button that Escape presses.
class BackProbe final : public ScreenBase {
public:
    using ScreenBase::ScreenBase;
    void show() { open(); }
    int backs = 0;

private:
    bool on_escape() override {
        ++backs;
        // Claims the key without closing anything, so the screen stays open after a back.
        return true;
    }
};

class ScreenBaseTest : public testing::ScreenTest {
protected:
    // A probe screen opened and through its entrance.
    ProbeScreen& opened_probe() {
        auto& screen = column().add<ProbeScreen>("ProbeScreen", context);
        screen.show(1);
        // Longer than the 0.2 s entrance, so the probe is handed over at full opacity with no
        // tween left running.
        run(0.3);
        return screen;
    }
};

TEST_F(ScreenBaseTest, BuiltHiddenItRunsNoStepAndLetsThePointerThrough) {
    auto& under = column().add<Button>("UnderButton", "ALTTA");
    // As large as the column, so a press that the screen lets through at any point of it lands
    // here and is counted.
    under.set_rect(0, 0, 720, 1280);
    int presses = 0;
    Connection c = under.pressed.connect([&] { ++presses; });
    auto& screen = column().add<ProbeScreen>("ProbeScreen", context);

    run(0.5);
    EXPECT_FALSE(screen.visible);
    EXPECT_FALSE(screen.is_open());
    EXPECT_EQ(screen.steps, 0);
    tree.pointer_down({360, 640});
    tree.pointer_up({360, 640});
    EXPECT_EQ(presses, 1);

    // Open, the same press stops at the screen, which fills the column.
    screen.show(3);
    run(0.1);
    // This point is inside the button's rectangle too, so an unchanged count means the screen took
    // the press.
    tree.pointer_down({20, 20});
    tree.pointer_up({20, 20});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(screen.size(), (Vec2{720, 1280}));
}

TEST_F(ScreenBaseTest, OpeningShowsThenPlaysTheEntranceAndSteps) {
    auto& screen = column().add<ProbeScreen>("ProbeScreen", context);
    screen.show(5);
    EXPECT_TRUE(screen.visible);
    EXPECT_TRUE(screen.is_open());
    EXPECT_EQ(screen.shown, 5);
    EXPECT_FLOAT_EQ(screen.opacity(), 0.0f);
    run(0.1);
    // 0.1 s is half of the 0.2 s fade. The bounds are wide so that the check holds without fixing
    // the exact curve of the tween.
    EXPECT_GT(screen.opacity(), 0.2f);
    EXPECT_LT(screen.opacity(), 0.8f);
    run(0.15);
    EXPECT_FLOAT_EQ(screen.opacity(), 1.0f);
    EXPECT_EQ(screen.steps, 30);  // 0.25 s at 120 frames a second
}

TEST_F(ScreenBaseTest, OneCloseAnOpeningHowEverOftenItIsAsked) {
    auto& screen = opened_probe();
    int thens = 0;
    screen.close([&] { ++thens; });
    // Two states part here: is_open() turns false at the call, while visible holds until the fade
    // has ended.
    EXPECT_FALSE(screen.is_open());
    run(0.1);
    screen.close([&] { ++thens; });  // a second press within the exit
    EXPECT_TRUE(screen.visible);      // still fading
    EXPECT_EQ(screen.closed_signals, 0);
    // 0.1 + 0.15 = 0.25 s, past the 0.2 s exit counted from the first close. The second close
    // neither starts the fade again nor adds its callback, so thens ends at 1.
    run(0.15);
    EXPECT_FALSE(screen.visible);
    EXPECT_EQ(screen.closed_signals, 1);
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(screen.closed_hooks, 1);

    // Closed: no steps, and a close does nothing.
    const int steps = screen.steps;
    run(0.5);
    screen.close([&] { ++thens; });
    run(0.5);
    EXPECT_EQ(screen.steps, steps);
    EXPECT_EQ(screen.closed_signals, 1);
    EXPECT_EQ(thens, 1);
}

TEST_F(ScreenBaseTest, ReopeningDuringTheExitKeepsItOpenAndDropsTheClose) {
    auto& screen = opened_probe();
    int thens = 0;
    screen.close([&] { ++thens; });
    run(0.1);
    screen.show(2);
    // Long enough for the 0.1 s left of the old exit and for the whole new entrance. An exit still
    // pending would hide the screen within this time and run its callback.
    run(0.5);
    EXPECT_TRUE(screen.visible);
    EXPECT_TRUE(screen.is_open());
    EXPECT_FLOAT_EQ(screen.opacity(), 1.0f);
    EXPECT_EQ(screen.closed_signals, 0);
    EXPECT_EQ(thens, 0);
}

TEST_F(ScreenBaseTest, AThenThatReopensTheScreenLeavesItOpen) {
    auto& screen = opened_probe();
    // The callback reopens the screen from inside the end of its own close. Hiding therefore has
    // to come before the callback; done after it, it would undo the reopening.
    screen.close([&] { screen.show(2); });
    run(0.6);
    EXPECT_TRUE(screen.visible);
    EXPECT_TRUE(screen.is_open());
    EXPECT_EQ(screen.shown, 2);
    EXPECT_FLOAT_EQ(screen.opacity(), 1.0f);
}

TEST_F(ScreenBaseTest, HideNowSkipsTheExitAndSaysNothing) {
    auto& screen = opened_probe();
    screen.close();
    // Comes while the exit is still fading, so it must drop that exit as well: the 0.5 s below
    // would otherwise let it finish and raise closed.
    screen.hide_now();
    EXPECT_FALSE(screen.visible);
    run(0.5);
    EXPECT_EQ(screen.closed_signals, 0);
    EXPECT_FALSE(screen.is_open());
}

TEST_F(ScreenBaseTest, AClosedScreenKeepsNeitherFocusNorHover) {
    auto& under = column().add<Button>("UnderButton", "ALTTA");
    under.set_rect(0, 0, 720, 1280);
    auto& screen = column().add<ProbeScreen>("ProbeScreen", context);
    auto& field = screen.add<TextInput>("ProbeNameInput");
    // Spans x 100 to 500 and y 100 to 160, so the point (200, 130) lies in the field and also over
    // the button beneath.
    field.set_rect(100, 100, 400, 60);
    screen.show(1);
    run(0.3);
    tree.pointer_move({200, 130});
    tree.pointer_down({200, 130});
    tree.pointer_up({200, 130});
    // Fatal, since the checks after the close mean nothing unless the field held both focus and
    // hover before it.
    ASSERT_EQ(tree.focus_owner(), &field);
    ASSERT_EQ(tree.hovered(), &field);

    screen.close();
    run(0.3);
    EXPECT_EQ(tree.focus_owner(), nullptr);
    // The pointer has not moved since the press. Hover has to be worked out again when the screen
    // goes, and falls to the button now exposed under the same point.
    EXPECT_EQ(tree.hovered(), &under);
    tree.text_input("x");
    EXPECT_EQ(field.text(), "");
}

TEST_F(ScreenBaseTest, EscapeClosesOnlyTheTopmostOpenModal) {
    auto& lower = column().add<EscapeProbe>("LowerModal", context);
    // Added after the lower one and so drawn above it; that order is what makes it the topmost.
    auto& upper = column().add<EscapeProbe>("UpperModal", context);
    lower.show();
    upper.show();
    run(0.1);

    tree.key(Key::Escape);
    EXPECT_EQ(upper.escapes, 1);
    EXPECT_EQ(lower.escapes, 0);
    EXPECT_FALSE(upper.is_open());
    EXPECT_TRUE(lower.is_open());
    // While the upper one fades out it still covers the lower one.
    tree.key(Key::Escape);
    EXPECT_EQ(lower.escapes, 0);
    // Past the 0.2 s exit, so the upper modal no longer covers the lower one and the next Escape
    // gets through.
    run(0.3);
    EXPECT_FALSE(upper.visible);

    tree.key(Key::Escape);
    EXPECT_EQ(lower.escapes, 1);
    EXPECT_FALSE(lower.is_open());
    run(0.3);
    tree.key(Key::Escape);  // nothing open: nothing happens
    EXPECT_EQ(lower.escapes, 1);
    EXPECT_EQ(upper.escapes, 1);
}

TEST_F(ScreenBaseTest, EscapeGoesBackOnAScreenOnlyWhenNoModalCoversIt) {
    auto& setup = column().add<BackProbe>("BackScreen", context);
    auto& plain = column().add<ProbeScreen>("PlainScreen", context);  // no back: ignores Escape
    auto& modal = column().add<EscapeProbe>("CoverModal", context);
    setup.show();
    modal.show();
    run(0.1);
    tree.key(Key::Escape);
    EXPECT_EQ(modal.escapes, 1);
    EXPECT_EQ(setup.backs, 0);
    // The modal closed on the Escape and needs these 0.3 s to fade out; until then it would still
    // keep the key from the screen below.
    run(0.3);
    tree.key(Key::Escape);
    EXPECT_EQ(setup.backs, 1);
    EXPECT_TRUE(setup.is_open());  // going back is the screen's own business

    plain.show(1);  // drawn above the setup screen: it has the key now, and ignores it
    run(0.1);
    tree.key(Key::Escape);
    EXPECT_EQ(setup.backs, 1);
    EXPECT_TRUE(plain.is_open());
}

TEST_F(ScreenBaseTest, AModalMayKeepItselfOpenOnEscapeAndOtherKeysPassIt) {
    auto& modal = column().add<EscapeProbe>("StubbornModal", context);
    modal.keep_open = true;
    std::vector<KeyAction> unhandled;
    Connection c = tree.unhandled_key.connect([&](KeyAction a, Key) { unhandled.push_back(a); });
    modal.show();
    run(0.1);
    tree.key(Key::Escape);
    tree.key(Key::Enter);
    EXPECT_EQ(modal.escapes, 1);
    EXPECT_TRUE(modal.is_open());
    // The listener gets both keys although the modal answered true to the first: Escape comes with
    // KeyAction::None, Enter with KeyAction::Accept.
    EXPECT_EQ(unhandled, (std::vector<KeyAction>{KeyAction::None, KeyAction::Accept}));
}

}  // namespace
}  // namespace veldar
