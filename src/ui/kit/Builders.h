#pragma once
// The small pieces every screen builds with: a label in a face, size and
// colour; an empty wrapped label that a screen fills in later; and `quiet`,
// which lets pointer events pass through a decorative control. Labels pass
// pointer events through on their own, so none of these set that again.
//
//   auto& title = add_label(column, "CodexTitle", TITLE, ThemeHelper::serif_bold(), TEXT_TITLE, COL_GOLD_BRIGHT);
//   verdict_ = &add_text_slot(sheet, "ReportVerdict", ThemeHelper::sans_bold(), TEXT_BODY, COL_CREAM);
//   quiet(panel.add<Panel>("Glow", box));

#include <string>

#include "platform/Node.h"
#include "platform/Text.h"
#include "platform/Widgets.h"

namespace veldar {

template <typename T>
T& quiet(T& control) {
    control.mouse_filter = MouseFilter::Ignore;
    return control;
}

// A label in a face, size and colour; wrapped labels fill their cell's width
// and take the height their text needs there.
Label& add_label(Node& parent, std::string name, std::string text, const FontRef& font, float size, Color color,
                 bool wrap = false, HAlign align = HAlign::Left);

// An empty wrapped label, centred unless told otherwise, for text set later.
Label& add_text_slot(Node& parent, std::string name, const FontRef& font, float size, Color color,
                     HAlign align = HAlign::Center);

}  // namespace veldar
