#pragma once
// The top bar of the play screen: a dark panel with a 2 px gold bottom edge
// holding the four pillar gauges in PILLARS order, 12 px apart, centred. The
// caller places the panel; the game keeps it translucent so the orbs landing
// on the gauges show through.
//
//   PillarTopBar top = build_pillar_top_bar(column, db, 0.74f);
//   top.bar->set_rect(Layout::top_bar(width));
//   top.meters[0]->set_value_animated(42, -8);

#include <array>

#include "content/CardDatabase.h"
#include "content/PillarSet.h"
#include "platform/Widgets.h"
#include "ui/widgets/PillarMeter.h"

namespace veldar {

struct PillarTopBar {
    Panel* bar = nullptr;                              // "TopBar", owned by the parent
    std::array<PillarMeter*, PILLAR_COUNT> meters{};   // "Meter_<pillar id>", owned by the bar
};

// Adds the bar to `parent`; `opacity` is the panel fill's alpha (0..1).
PillarTopBar build_pillar_top_bar(Control& parent, const CardDatabase& db, float opacity);

}  // namespace veldar
