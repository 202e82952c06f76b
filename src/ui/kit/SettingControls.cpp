/*
 * Draws a volume slider and an on/off switch out of rounded boxes and turns pointer and key events
 * into value changes. The slider's input goes through change_to, which clamps and emits only when
 * the number really moves, while set_value writes the same value_ silently. value_at and draw use
 * the same span and half-knob offset, so the knob's centre follows the pointer along the track.
 * The switch flips on release or on the accept key, and flip emits each time.
 */
#include "ui/kit/SettingControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/BoxStyle.h"
#include "ui/kit/Palette.h"

namespace veldar {

namespace {

BoxStyle pill(Color fill, Color border, float radius, float border_w = 0) {
    BoxStyle b;
    b.bg = fill;
    b.border_color = border;
    b.border = {border_w, border_w, border_w, border_w};
    b.corner_radius = radius;
    return b;
}

const Color TRACK = Color::hex("1B2B36");
const Color TRACK_EDGE = Color::hex("0B1319");
const Color SWITCH_OFF = Color::hex("2A3A45");

}  // namespace

VolumeSlider::VolumeSlider(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::Click;
    custom_minimum_size = {220, KNOB + 8};
}

void VolumeSlider::set_value(int value) { value_ = std::clamp(value, 0, MAX); }

// A step past an end is cut here: at 98, Right asks for 103, which becomes 100 and emits once; the
// next Right emits nothing. value_ is stored before the emit, so a listener that reads value()
// gets the new number.
void VolumeSlider::change_to(int value) {
    value = std::clamp(value, 0, MAX);
    if (value == value_) return;
    value_ = value;
    value_changed.emit(value_);
}

// The knob's centre runs from half a knob in from the left to half a knob in
// from the right.
int VolumeSlider::value_at(float local_x) const {
    // The floor of 1 keeps the division valid while the control is no wider than its knob. At
    // width 220 the span is 194, so x = 110 gives (110 - 13) / 194 = 0.5, a value of 50.
    const float span = std::max(1.0f, size().x - KNOB);
    const float t = std::clamp((local_x - KNOB / 2) / span, 0.0f, 1.0f);
    return static_cast<int>(std::lround(t * MAX));
}

void VolumeSlider::draw(Renderer& r) {
    const float span = std::max(1.0f, size().x - KNOB);
    const float y = (size().y - TRACK_H) / 2;
    r.draw_box({{KNOB / 2, y}, {span, TRACK_H}}, pill(TRACK, TRACK_EDGE, TRACK_H / 2, 1));
    const float fill_w = span * static_cast<float>(value_) / MAX;
    // At 0 there is no fill to draw, but fill_w still places the knob, at the left end.
    if (fill_w > 0.5f) r.draw_box({{KNOB / 2, y}, {fill_w, TRACK_H}}, pill(COL_GOLD, COL_GOLD_DEEP, TRACK_H / 2, 1));
    const float cx = KNOB / 2 + fill_w;
    r.draw_box({{cx - KNOB / 2, (size().y - KNOB) / 2}, {KNOB, KNOB}},
               pill(COL_GOLD_BRIGHT, COL_GOLD_DEEP, KNOB / 2, 2));
}

bool VolumeSlider::on_pointer(const PointerEvent& e) {
    if (e.button != 1) return false;
    switch (e.phase) {
    case PointerPhase::Down:
        dragging_ = true;
        change_to(value_at(e.local.x));
        return true;
    case PointerPhase::Move:
        if (dragging_) change_to(value_at(e.local.x));
        return dragging_;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
        dragging_ = false;
        return true;
    }
    return false;
}

bool VolumeSlider::on_key(const KeyEvent& e) {
    int to = value_;
    switch (e.key) {
    case Key::Left: to -= KEY_STEP; break;
    case Key::Right: to += KEY_STEP; break;
    case Key::Home: to = 0; break;
    case Key::End: to = MAX; break;
    default: return false;
    }
    // The release is consumed as well but changes nothing, and repeats are not filtered out, so a
    // held arrow keeps stepping.
    if (e.pressed) change_to(to);
    return true;
}

ToggleSwitch::ToggleSwitch(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::Click;
    custom_minimum_size = SIZE;
}

void ToggleSwitch::set_on(bool on) { on_ = on; }

void ToggleSwitch::flip() {
    on_ = !on_;
    toggled.emit(on_);
}

void ToggleSwitch::draw(Renderer& r) {
    const Vec2 at{(size().x - SIZE.x) / 2, (size().y - SIZE.y) / 2};
    r.draw_box({at, SIZE}, pill(on_ ? COL_EMERALD_DEEP : SWITCH_OFF, on_ ? COL_EMERALD : TRACK_EDGE, SIZE.y / 2, 2));
    // The knob is 30 px in a 40 px high switch, with 5 px around it: its left edge sits at 5 when
    // off and at 76 - 5 - 30 = 41 when on.
    const float knob = SIZE.y - 10;
    const float x = on_ ? at.x + SIZE.x - 5 - knob : at.x + 5;
    r.draw_box({{x, at.y + 5}, {knob, knob}}, pill(on_ ? COL_CREAM : COL_CREAM_MUTED, Color::transparent(), knob / 2));
}

bool ToggleSwitch::on_pointer(const PointerEvent& e) {
    if (e.button != 1) return false;
    if (e.phase == PointerPhase::Down) pressing_ = true;
    if (e.phase == PointerPhase::Up && pressing_) {
        // The press ends before the inside test, so a release outside drops it without a flip, and
        // listeners run with the press already over.
        pressing_ = false;
        if (has_point(e.local)) flip();
    }
    if (e.phase == PointerPhase::Cancel) pressing_ = false;
    return true;
}

bool ToggleSwitch::on_key(const KeyEvent& e) {
    if (e.action != KeyAction::Accept) return false;
    // Without the repeat test a held key would flip the switch back and forth.
    if (e.pressed && !e.repeat) flip();
    return true;
}

}  // namespace veldar
