#pragma once
// The widget gallery (`veldar-dev --gallery`): the stadium, the four gauges, the
// chapter row and the swipe card dealing real cards of the content, with keys
// for every burst, weather and banner. Where the feel of the game is tuned.
//
//   return run_gallery(options);   // options from parse_app_options
//
// Keys: ← → swipe, Enter/Space next card, 1 swipe burst, 2 big burst,
// 3 goal celebration, 4 danger sparks, 5 confetti, 6 ring pulse, 7 orbs,
// W winter, S summer, M matchday, G our goal, R their goal, C contract stamp.
// With --bench N every ambient layer runs, a goal celebration with confetti
// fires every second, and frame figures are printed after N frames.

#include "platform/App.h"

namespace veldar {

class WidgetSounds;

// Opens the window, builds the gallery and runs it; returns the exit code.
// `sounds` may be null (silence).
int run_gallery(AppOptions options, WidgetSounds* sounds = nullptr);

}  // namespace veldar
