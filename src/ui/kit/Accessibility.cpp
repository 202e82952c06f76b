#include "ui/kit/Accessibility.h"

#include "ui/kit/Theme.h"

#include <algorithm>
#include <cmath>

namespace veldar::kit {

namespace {

struct State {
    bool reduced_motion = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void set_reduced_motion(bool on) { state().reduced_motion = on; }
bool reduced_motion() { return state().reduced_motion; }

int motion_share(int count) {
    if (!reduced_motion() || count <= 0) return count;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * REDUCED_MOTION_SHARE)));
}

// The looks themselves are the theme's tables; the kit's names are the same switches.
void set_high_contrast(bool on) { theme::set_high_contrast(on); }
bool high_contrast() { return theme::high_contrast(); }
void set_large_text(bool on) { theme::set_large_text(on); }
bool large_text() { return theme::large_text(); }

std::uint64_t look_revision() { return theme::revision(); }
Signal<>& look_changed() { return theme::changed(); }

}  // namespace veldar::kit
