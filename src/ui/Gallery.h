#pragma once
// The widget gallery (`veldar --gallery`): the stadium, the four gauges, the
// chapter row and the swipe card dealing real cards of the content, with keys
// for every burst, weather and banner. Where the feel of the game is tuned.
//
//   App app(options);
//   if (!app.start()) return 1;
//   return run_gallery(app);
//
// Keys: ← → swipe, Enter/Space next card, 1 swipe burst, 2 big burst,
// 3 goal celebration, 4 danger sparks, 5 confetti, 6 ring pulse, 7 orbs,
// W winter, S summer, M matchday, G our goal, R their goal, C contract stamp.
// With --bench N every ambient layer runs, a goal celebration with confetti
// fires every second, and frame figures are printed after N frames.

namespace veldar {

class App;
class WidgetSounds;

// Builds the gallery in the app's tree and runs it; returns the exit code.
// `sounds` may be null (silence).
int run_gallery(App& app, WidgetSounds* sounds = nullptr);

}  // namespace veldar
