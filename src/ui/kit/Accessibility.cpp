/*
 * Holds one process-wide set of comfort flags. Contrast and text size go through change_look,
 * which counts and announces a change; reduced motion is only stored and read on demand, so
 * switching it raises no signal.
 */
#include "ui/kit/Accessibility.h"

#include <algorithm>
#include <cmath>

namespace veldar::kit {

namespace {

struct State {
    bool reduced_motion = false;
    bool high_contrast = false;
    bool large_text = false;
    std::uint64_t look_revision = 0;
    Signal<> look_changed;
};

State& state() {
    static State s;
    return s;
}

// Setting the value already held does nothing. The revision rises before the signal, so a listener
// that reads it sees the new number.
void change_look(bool& field, bool on) {
    if (field == on) return;
    field = on;
    ++state().look_revision;
    state().look_changed.emit();
}

}  // namespace

void set_reduced_motion(bool on) { state().reduced_motion = on; }
bool reduced_motion() { return state().reduced_motion; }

// Under reduced motion 40 becomes 10, 6 becomes 2 (1.5 rounds up), and 1 stays 1 although its
// share rounds to 0. Zero and negative counts come back unchanged.
int motion_share(int count) {
    if (!reduced_motion() || count <= 0) return count;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * REDUCED_MOTION_SHARE)));
}

void set_high_contrast(bool on) { change_look(state().high_contrast, on); }
bool high_contrast() { return state().high_contrast; }
void set_large_text(bool on) { change_look(state().large_text, on); }
bool large_text() { return state().large_text; }

std::uint64_t look_revision() { return state().look_revision; }
Signal<>& look_changed() { return state().look_changed; }

}  // namespace veldar::kit
