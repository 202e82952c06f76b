#pragma once
// The look the screens are built in: the default one, or the high-contrast
// and large-text variants a player can switch on. Switching swaps the
// palette table (ui/kit/Palette.h) and the type-scale table
// (ui/kit/TypeScale.h) that every COL_ and TEXT_ name reads; nothing changes
// per screen. Controls already built keep the colours and sizes they were
// given, so whoever shows screens rebuilds or restyles them on `changed`
// (or when `revision` moved since they were built).
//
//   theme::set_high_contrast(settings.high_contrast);
//   auto restyle = theme::changed().connect([this] { rebuild(); });

#include <cstdint>

#include "foundation/Signal.h"

namespace veldar::theme {

void set_high_contrast(bool on);
bool high_contrast();
void set_large_text(bool on);
bool large_text();

// Counts the changes of look since the start, so a screen can tell whether
// it was built in the look now active.
std::uint64_t revision();
// Raised after a switch actually changed the look.
Signal<>& changed();

}  // namespace veldar::theme
