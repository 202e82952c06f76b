#pragma once
// The player's comfort settings as the kit sees them: reduced motion, high
// contrast and large text. Main sets them from the settings at start-up and
// whenever the player changes one; the kit and the effects read them.
//
//   kit::set_reduced_motion(settings.reduced_motion);
//   if (kit::reduced_motion()) shake = 0;
//   int n = kit::motion_share(40);                 // particles: a quarter
//   Connection c = kit::look_changed().connect([&] { restyle(); });
//
// Reduced motion: no screen shake or camera punch, particles and confetti at
// a quarter, card flips and banners as short fades, no flashing light.
// High contrast and large text swap the palette and the type scale when they
// have looks of their own; until then they are stored and announced, and a
// screen that restyles on `look_changed` picks the new tables up without a
// change of its own code. One state per process, on the main thread.

#include <cstdint>

#include "foundation/Signal.h"

namespace veldar::kit {

// Share of particles and confetti left under reduced motion.
inline constexpr float REDUCED_MOTION_SHARE = 0.25f;
// Length of the short fade that replaces a flip or a banner's flourish.
inline constexpr double REDUCED_MOTION_FADE = 0.18;

void set_reduced_motion(bool on);
bool reduced_motion();
// `count` particles as reduced motion leaves them (at least one of a burst
// that had any).
int motion_share(int count);

void set_high_contrast(bool on);
bool high_contrast();
void set_large_text(bool on);
bool large_text();

// Counts changes of the look (contrast or text size); a screen that has
// styled itself at revision n restyles when it differs.
std::uint64_t look_revision();
// Raised after a change of high contrast or large text.
Signal<>& look_changed();

}  // namespace veldar::kit
