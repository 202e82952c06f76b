/*
 * Adds a label to a parent and sets its look in one call, returning the new node so a screen can
 * keep hold of it; the text slot takes the same path with empty text and wrapping on.
 */
#include "ui/kit/Builders.h"

#include <utility>

namespace veldar {

Label& add_label(Node& parent, std::string name, std::string text, const FontRef& font, float size, Color color,
                 bool wrap, HAlign align) {
    auto& label = parent.add<Label>(std::move(name), std::move(text));
    label.font = font;
    label.font_size = size;
    label.color = color;
    label.autowrap = wrap;
    label.h_align = align;
    return label;
}

Label& add_text_slot(Node& parent, std::string name, const FontRef& font, float size, Color color, HAlign align) {
    return add_label(parent, std::move(name), "", font, size, color, true, align);
}

}  // namespace veldar
