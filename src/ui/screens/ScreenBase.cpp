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
    visible = true;
    open_ = true;
    SceneTree* t = tree();
    if (!t) return;
    TweenRef tw = t->create_tween();
    tw->set_parallel(true);
    entrance(*tw);
    transition_ = std::move(tw);
}

void ScreenBase::close(std::function<void()> then) {
    if (!open_) return;
    open_ = false;
    transition_.stop();
    SceneTree* t = tree();
    if (!t) return finish_close(std::move(then));
    TweenRef tw = t->create_tween();
    tw->set_parallel(true);
    exit(*tw);
    // The finish waits for the longest exit step; an empty exit ends on the next frame.
    // What follows the close waits in a member, so the callback holds only `this`.
    after_close_ = std::move(then);
    tw->chain().callback([this] { finish_close(std::exchange(after_close_, nullptr)); });
    transition_ = std::move(tw);
}

// Whether `node` is this screen or lies inside it.
static bool holds(const Node& screen, const Node* node) {
    for (; node; node = node->parent())
        if (node == &screen) return true;
    return false;
}

void ScreenBase::let_go_of_input() {
    SceneTree* t = tree();
    if (!t) return;
    // A hidden text field must not keep the keyboard (or the input method's window).
    if (holds(*this, t->focus_owner())) t->set_focus(nullptr);
    // What lay under the pointer beneath the screen is hovered again now.
    if (holds(*this, t->hovered())) t->pointer_move(t->pointer_position());
}

void ScreenBase::finish_close(std::function<void()> then) {
    visible = false;
    let_go_of_input();
    on_closed();
    closed.emit();
    if (then) then();
}

void ScreenBase::hide_now() {
    transition_.stop();
    after_close_ = nullptr;
    open_ = false;
    visible = false;
    let_go_of_input();
}

void ScreenBase::on_enter_tree() {
    Control::on_enter_tree();
    key_link_ = tree()->unhandled_key.connect([this](KeyAction, Key key) {
        if (key == Key::Escape && open_ && is_visible_in_tree() && is_topmost_showing()) on_escape();
    });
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
