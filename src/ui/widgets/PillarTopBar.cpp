/*
 * Builds the bar from the outside in, panel first, then the row that fills it, then one gauge per
 * entry of PILLARS, so meters[i] stands for PILLARS[i] and is already set up when the caller gets
 * it.
 */
#include "ui/widgets/PillarTopBar.h"

#include <string>

#include "platform/Containers.h"
#include "ui/kit/ThemeHelper.h"

namespace veldar {

PillarTopBar build_pillar_top_bar(Control& parent, const CardDatabase& db, float opacity) {
    auto box = ThemeHelper::make_panel(COL_PANEL_DEEP.with_alpha(opacity), Color::transparent(), 0, 0, 18);
    box->border = {0, 0, 0, 2};
    box->border_color = COL_GOLD;
    PillarTopBar top;
    top.bar = &parent.add<Panel>("TopBar", box);
    top.bar->mouse_filter = MouseFilter::Ignore;
    auto& row = top.bar->add<HBox>("Meters");
    row.set_anchors_preset(Preset::FullRect);
    row.separation = 12;
    row.alignment = Anchor::Center;
    row.mouse_filter = MouseFilter::Ignore;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        auto& m = row.add<PillarMeter>("Meter_" + std::string(PILLARS[i]), db);
        m.setup(std::string(PILLARS[i]));
        // Without fill a gauge keeps its own height and sits centred in the row.
        m.v_flags.fill = false;
        m.v_flags.align = Anchor::Center;
        top.meters[i] = &m;
    }
    return top;
}

}  // namespace veldar
