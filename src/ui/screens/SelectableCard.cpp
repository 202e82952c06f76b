/*
 * A press or the accept key ends a running entrance, makes the card opaque and emits chosen, and
 * the caller answers with set_look and pop. The two animations share the scale and keep their
 * tweens in separate slots. Where no tween can be had, both go straight to full scale.
 */
#include "ui/screens/SelectableCard.h"

#include "platform/SceneTree.h"

namespace veldar {

SelectableCard::SelectableCard(std::string name, BoxStyleRef box) : Panel(std::move(name), std::move(box)) {
    pivot_at_center = true;
    mouse_filter = MouseFilter::Stop;
    focus_mode = FocusMode::Click;
}

void SelectableCard::set_look(bool selected, Color fill, Color border) {
    looks_selected_ = selected;
    // The flag is stored before this test, so looks_selected() answers correctly for a card
    // without a box too.
    if (!style) return;
    style->bg = fill;
    style->border_color = border;
    const float side = selected ? 3.0f : 2.0f;
    const float lip = selected ? 9.0f : 6.0f;
    style->border = {side, side, side, lip};
    // The shadow keeps falling just below the lip, as the raised box casts it.
    if (style->shadow_size > 0) style->shadow_offset = {0, lip + 2};
}

void SelectableCard::pop() {
    scale = {POP_SCALE, POP_SCALE};
    auto tw = tree() ? tree()->create_tween() : nullptr;
    if (!tw) {
        scale = {1, 1};
        return;
    }
    tw->property(*this, Prop::Scale, Vec2{1, 1}, POP_TIME).trans(Trans::Back).ease(EaseDir::Out);
    pop_ = tw;
}

void SelectableCard::play_entrance(double delay, double grow_time) {
    // A pop still running would write the same scale as the entrance.
    pop_.stop();
    set_opacity(0);
    scale = {ENTER_SCALE, ENTER_SCALE};
    auto tw = tree() ? tree()->create_tween() : nullptr;
    if (!tw) {
        set_opacity(1);
        scale = {1, 1};
        return;
    }
    tw->set_parallel();
    tw->property(*this, Prop::Opacity, 1.0f, ENTER_FADE).delay(delay);
    tw->property(*this, Prop::Scale, Vec2{1, 1}, grow_time).delay(delay).trans(Trans::Back).ease(EaseDir::Out);
    entrance_ = tw;
}

bool SelectableCard::on_pointer(const PointerEvent& e) {
    if (e.phase == PointerPhase::Down && e.button == 1) {
        // A card pressed while it grows in shows its pop at once.
        entrance_.stop();
        set_opacity(1);
        chosen.emit();
    }
    // Releases and other buttons are consumed as well; they just announce nothing.
    return true;
}

bool SelectableCard::on_key(const KeyEvent& e) {
    if (e.action != KeyAction::Accept) return false;
    // Repeats are swallowed, so a held key chooses once.
    if (e.pressed && !e.repeat) {
        entrance_.stop();
        set_opacity(1);
        chosen.emit();
    }
    return true;
}

}  // namespace veldar
