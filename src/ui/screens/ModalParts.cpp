#include "ui/screens/ModalParts.h"

#include <utility>

namespace veldar {

bool PressableDimmer::on_pointer(const PointerEvent& e) {
    if (e.phase == PointerPhase::Down && e.button == 1) pressed.emit();
    return true;
}

}  // namespace veldar

namespace veldar::modal_parts {

namespace {
// Wider than half of any window's logical width beyond the 720 px column
// (a 32:9 screen is about 4550 logical pixels wide).
constexpr float WINDOW_OVERHANG = 4096;
// The screen shake moves the column a little; the dimmer still covers the edges.
constexpr float SHAKE_OVERHANG = 64;
}  // namespace

Label& add_label(Node& parent, std::string name, std::string text, const FontRef& font, float size, Color color,
                 bool wrap, HAlign align) {
    auto& label = parent.add<Label>(std::move(name), std::move(text));
    label.font = font;
    label.font_size = size;
    label.color = color;
    label.autowrap = wrap;
    label.h_align = align;
    label.mouse_filter = MouseFilter::Ignore;
    return label;
}

PressableDimmer& add_window_dimmer(Control& modal, std::string name, Color color) {
    auto& dimmer = modal.add<PressableDimmer>(std::move(name), color);
    dimmer.set_anchors(0, 0, 1, 1);
    dimmer.set_offsets(-WINDOW_OVERHANG, -SHAKE_OVERHANG, WINDOW_OVERHANG, SHAKE_OVERHANG);
    dimmer.mouse_filter = MouseFilter::Stop;
    return dimmer;
}

void centre_in_cell(Control& control) {
    control.h_flags.fill = false;
    control.h_flags.align = Anchor::Center;
}

ColorRect& add_rule(Node& parent, std::string name, Color color, float thickness) {
    auto& rule = parent.add<ColorRect>(std::move(name), color);
    rule.custom_minimum_size = {0, thickness};
    rule.mouse_filter = MouseFilter::Ignore;
    return rule;
}

}  // namespace veldar::modal_parts
