#include "ui/screens/ScreenBase.h"

#include <utility>

#include "platform/SceneTree.h"

namespace veldar {

ScreenBase::ScreenBase(std::string name, const ScreenContext& context)
    : Control(std::move(name)), context_(context) {
    visible = false;
    set_anchors_preset(Preset::FullRect);
}

void ScreenBase::open() {
    transition_.stop();
    after_close_ = nullptr;
    SceneTree* t = tree();
    if (!open_ && t && t->focus_owner() && !holds_node(*this, t->focus_owner())) {
        focus_before_ = t->focus_owner();
        focus_before_alive_ = focus_before_->lifetime();
    }
    visible = true;
    open_ = true;
    // The key that opened the screen (Escape opening the pause) is not also its first.
    opening_key_ = t ? t->key_serial() : 0;
    if (Control* f = default_focus()) f->grab_focus();
    if (!t) return;
    TweenRef tw = t->create_tween(*this);
    tw->set_parallel(true);
    tw->run_while_paused(runs_in_pause());
    entrance(*tw);
    transition_ = std::move(tw);
}

void ScreenBase::close(std::function<void()> then) {
    if (!open_) return;
    open_ = false;
    transition_.stop();
    SceneTree* t = tree();
    if (!t) return finish_close(std::move(then));
    TweenRef tw = t->create_tween(*this);
    tw->set_parallel(true);
    tw->run_while_paused(runs_in_pause());
    exit(*tw);
    // The finish waits for the longest exit step; an empty exit ends on the next frame.
    // What follows the close waits in a member, so the callback holds only `this`.
    after_close_ = std::move(then);
    tw->chain().callback([this] { finish_close(std::exchange(after_close_, nullptr)); });
    transition_ = std::move(tw);
}

void ScreenBase::let_go_of_input() {
    SceneTree* t = tree();
    if (!t) return;
    // A hidden text field must not keep the keyboard (or the input method's window).
    if (holds_node(*this, t->focus_owner())) t->set_focus(nullptr);
    // What lay under the pointer beneath the screen is hovered again now.
    if (holds_node(*this, t->hovered())) t->pointer_move(t->pointer_position());
}

void ScreenBase::give_focus_back() {
    SceneTree* t = tree();
    Control* back = std::exchange(focus_before_, nullptr);
    if (!t || !back || focus_before_alive_.expired() || t->focus_owner()) return;
    if (back->is_visible_in_tree()) back->grab_focus();
}

void ScreenBase::finish_close(std::function<void()> then) {
    visible = false;
    hold_left_ = 0;
    holds_input = false;
    let_go_of_input();
    give_focus_back();
    on_closed();
    closed.emit();
    if (then) then();
}

void ScreenBase::hide_now() {
    transition_.stop();
    after_close_ = nullptr;
    open_ = false;
    visible = false;
    hold_left_ = 0;
    holds_input = false;
    let_go_of_input();
    give_focus_back();
}

void ScreenBase::update(double dt) {
    if (hold_left_ > 0) {
        hold_left_ -= dt;
        if (hold_left_ <= 1e-9) {
            hold_left_ = 0;
            holds_input = false;
        }
    }
    step(dt);
}

void ScreenBase::draw_over(Renderer& r) { draw_focus_ring_in(*this, r); }

void ScreenBase::hold_input(double seconds) {
    hold_left_ = seconds;
    holds_input = seconds > 0;
}

bool ScreenBase::move_focus(FocusMove move) {
    SceneTree* t = tree();
    if (!t) return false;
    Control* from = t->focus_owner();
    Control* next = nullptr;
    if (holds_node(*this, from)) {
        next = focus_neighbour(*this, from, move);
    } else {
        // From outside, the first key brings the focus in.
        next = default_focus();
        if (!next) next = focus_neighbour(*this, nullptr, move);
    }
    if (!next || next == from) return false;
    next->grab_focus();
    on_focus_moved(*next);
    return true;
}

void ScreenBase::on_screen_key(KeyAction action, Key key) {
    SceneTree* t = tree();
    if (!t) return;
    if (auto move = focus_move_for(key)) {
        move_focus(*move);
        return;
    }
    // The first accept with nothing focused shows where the keys act; the
    // next one presses.
    if (action == KeyAction::Accept && !holds_node(*this, t->focus_owner())) {
        Control* f = default_focus();
        if (!f) f = focus_neighbour(*this, nullptr, FocusMove::Next);
        if (f) {
            f->grab_focus();
            on_focus_moved(*f);
        }
    }
}

void ScreenBase::on_key(KeyAction action, Key key) {
    if (!open_ || !is_visible_in_tree() || !is_topmost_showing() || is_holding()) return;
    if (tree() && tree()->key_serial() == opening_key_) return;
    if (key == Key::Escape) {
        on_escape();
        return;
    }
    on_screen_key(action, key);
}

void ScreenBase::on_enter_tree() {
    Control::on_enter_tree();
    key_link_ = tree()->unhandled_key.connect([this](KeyAction action, Key key) { on_key(action, key); });
}

void ScreenBase::on_exit_tree() {
    key_link_.reset();
    Control::on_exit_tree();
}

namespace {

// The last screen or modal showing in drawing order, under `node`.
const ScreenBase* last_showing_screen(const Node& node, const ScreenBase* found) {
    if (!node.visible) return found;
    if (const auto* s = dynamic_cast<const ScreenBase*>(&node)) found = s;
    for (const auto& child : node.children()) found = last_showing_screen(*child, found);
    return found;
}

}  // namespace

// A screen still playing its exit counts as showing, so the Escape that began
// closing the top one does not also reach the one beneath it in the same press.
bool ScreenBase::is_topmost_showing() const {
    SceneTree* t = tree();
    return t && last_showing_screen(t->root(), nullptr) == this;
}

ModalBase::ModalBase(std::string name, const ScreenContext& context) : ScreenBase(std::move(name), context) {}

bool ModalBase::on_escape() {
    close();
    return true;
}

}  // namespace veldar
