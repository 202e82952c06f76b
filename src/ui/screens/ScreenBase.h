#pragma once
// The shape every full-column screen and every modal shares: built once,
// hidden; opened with the records it shows; an entrance; a close that plays
// the exit, hides the screen and then says so. A hidden screen takes no
// pointer and runs no step (the scene tree skips hidden subtrees).
//
//   class ChapterSplash final : public ModalBase {      // or ScreenBase
//   public:
//       explicit ChapterSplash(const ScreenContext& context) : ModalBase("ChapterSplash", context) {
//           dimmer_ = &add<ColorRect>("SplashDimmer", Color{0.02f, 0.04f, 0.06f, 0.86f});
//           dimmer_->set_anchors_preset(Preset::FullRect);
//           ...                                           // build everything once
//       }
//       void show_chapter(const Chapter& chapter, int season, const std::string& club) {
//           fill(chapter, season, club);                  // the data first,
//           open();                                       // then show and play the entrance
//           context().sounds.play_match_gong();
//       }
//       void close_splash() {
//           if (!is_open()) return;
//           context().sounds.play_ui_click();
//           close([this] { dismissed.emit(); });         // after the exit, once
//       }
//       Signal<> dismissed;
//
//   private:
//       void entrance(Tween& tw) override {               // together until tw.chain()
//           dimmer_->set_opacity(0);
//           tw.property(*dimmer_, Prop::Opacity, 1.0f, 0.24);
//           tw.property(*card_, Prop::Scale, Vec2{1, 1}, 0.42).from(Vec2{0.76f, 0.76f})
//             .trans(Trans::Back).ease(EaseDir::Out);
//       }
//       void exit(Tween& tw) override { tw.property(*dimmer_, Prop::Opacity, 0.0f, 0.2); }
//       void step(double dt) override { flare_->rotation += 0.65f * static_cast<float>(dt); }
//       bool on_escape() override { close_splash(); return true; }
//   };
//
// Lifecycle: hidden and closed at construction. open() shows the screen,
// marks it open and starts the entrance (stopping a running exit: the newest
// wins). close() does nothing unless the screen is open; otherwise it marks it
// closed at once, plays the exit, and when the exit ends hides the screen,
// calls on_closed(), fires `closed` and runs the `then` it was given. So a
// second press within the exit neither closes twice nor raises twice.
// step(dt) runs every frame while the screen shows, its exit included.
// Escape goes to the topmost open screen or modal that shows, and to no other.
// The screen fills its parent (the portrait column) and stops the pointer
// from reaching what lies beneath it. Once hidden it keeps neither the
// keyboard focus nor the hover of a control inside it, and the focus goes
// back to where it was before the screen opened (the paper under the codex).
//
// Keys (see ui/kit/Focus.h): while the screen is the topmost one showing, the
// arrows and Tab move the focus among its controls in the layout's order,
// Enter / Space / a controller's A press the focused one (the first such key
// with no focus inside only brings the focus to default_focus()), and Escape
// or B reach on_escape(). Opening puts the focus on default_focus(). A focused
// control that is not a button gets the kit's gold ring. A screen that opens
// by itself calls hold_input() after open(): for AUTO_OPEN_GUARD seconds it
// takes no press, pointer or key.

#include <functional>
#include <string>

#include "foundation/Signal.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "ui/kit/Focus.h"
#include "ui/screens/ScreenContext.h"

namespace veldar {

class ScreenBase : public Control {
public:
    // How long a screen that opened by itself ignores presses.
    static constexpr double AUTO_OPEN_GUARD = 0.6;

    ScreenBase(std::string name, const ScreenContext& context);
    const char* kind() const override { return "screen"; }

    // From open() until a close begins.
    bool is_open() const { return open_; }
    // Plays the exit, then hides; see the lifecycle above.
    void close(std::function<void()> then = {});
    // Hidden and closed at once: no exit, no `closed` (a screen that another
    // screen replaces outright).
    void hide_now();

    // After the exit, once the screen is hidden.
    Signal<> closed;

    void update(double dt) final;
    void draw_over(Renderer& r) override;

    // Whether presses are ignored still (hold_input).
    bool is_holding() const { return hold_left_ > 0; }
    // The control the focus goes back to when the screen hides, while it is
    // still there (a rebuilt scene puts the focus on its namesake).
    const Control* focus_to_give_back() const { return focus_before_alive_.expired() ? nullptr : focus_before_; }

protected:
    // Shows the screen and plays its entrance. A screen's own opening
    // operation fills it with its records first, then calls this.
    void open();

    // Add the entrance's or the exit's steps. They run in parallel until
    // tw.chain() starts the next beat; a screen that adds none appears at
    // once, or goes on the next frame.
    virtual void entrance(Tween& /*tw*/) {}
    virtual void exit(Tween& /*tw*/) {}
    // dt in seconds while the screen shows; must not read the clock.
    virtual void step(double /*dt*/) {}
    // Once the exit has ended and the screen is hidden, before `closed`.
    virtual void on_closed() {}
    // An Escape (or a gamepad's back button) that no focused control took,
    // while this is the topmost open screen or modal showing. Return true
    // when it was used; a screen with a back button goes back here. The
    // default does nothing; a modal's default closes it.
    virtual bool on_escape() { return false; }
    // Any other key that no focused control took, while this screen is the
    // topmost one showing. The default walks the focus (ui/kit/Focus.h).
    virtual void on_screen_key(KeyAction action, Key key);
    // The control that has the focus when the screen opens, and that the
    // first key brings it to when nothing inside has it.
    virtual Control* default_focus() { return nullptr; }
    // The focus moved to `control` by a key (a scroll page brings it into view).
    virtual void on_focus_moved(Control& /*control*/) {}
    // Moves the focus one step; false when nothing lies that way.
    bool move_focus(FocusMove move);
    // Ignores presses for `seconds` from now.
    void hold_input(double seconds = AUTO_OPEN_GUARD);

    void on_enter_tree() override;
    void on_exit_tree() override;

    const ScreenContext& context() const { return context_; }
    // Whether this is the topmost open screen or modal showing: the one the
    // keys that no focused control took are for.
    bool is_topmost_showing() const;

private:
    void finish_close(std::function<void()> then);
    void let_go_of_input();

    ScreenContext context_;
    bool open_ = false;
    TweenSlot transition_;
    void on_key(KeyAction action, Key key);
    void give_focus_back();

    std::function<void()> after_close_;  // what a running close calls when it ends
    Connection key_link_;
    double hold_left_ = 0;
    std::uint64_t opening_key_ = 0;    // the tree's key serial when the screen opened
    Control* focus_before_ = nullptr;  // the focus when the screen opened
    std::weak_ptr<void> focus_before_alive_;
};

// A screen over other screens that Escape dismisses: on_escape() closes it
// unless the modal says otherwise.
class ModalBase : public ScreenBase {
public:
    ModalBase(std::string name, const ScreenContext& context);
    const char* kind() const override { return "modal"; }

protected:
    bool on_escape() override;
};

}  // namespace veldar
