#pragma once
// Small building pieces the screens and modals share: a styled label, a
// control centred in its cell, a dimmer that covers the whole window (not only the
// portrait column the modal fills) and a thin rule.

#include <string>

#include "platform/Node.h"
#include "platform/Text.h"
#include "platform/Widgets.h"

namespace veldar {

// A dimmer that reports a press of the primary pointer button on itself.
class PressableDimmer final : public ColorRect {
public:
    using ColorRect::ColorRect;
    const char* kind() const override { return "dimmer"; }
    Signal<> pressed;
    bool on_pointer(const PointerEvent& e) override;
};

}  // namespace veldar

namespace veldar::modal_parts {

// A label in a face, size and colour; wrapped labels fill their cell's width
// and take the height their text needs there.
Label& add_label(Node& parent, std::string name, std::string text, const FontRef& font, float size, Color color,
                 bool wrap = false, HAlign align = HAlign::Left);

// A colour fill under a modal's sheet that reaches past the column to the
// window's edges, so nothing beside the column can be touched either.
PressableDimmer& add_window_dimmer(Control& modal, std::string name, Color color);

// Centres a control across its container's cell instead of filling it.
void centre_in_cell(Control& control);

// A horizontal rule `thickness` high.
ColorRect& add_rule(Node& parent, std::string name, Color color, float thickness);

}  // namespace veldar::modal_parts
