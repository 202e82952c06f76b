#pragma once
// The step of each frame, one rule for the desktop loop and the browser's:
// exactly the fixed step when one is set; else the time since the previous
// frame on the performance counter, clamped to MAX_FRAME_DT so a stall does
// not teleport animations. The first measured frame, and every frame of a run
// without a window (nothing to keep pace with), steps a 60th of a second.

#include <cstdint>

namespace veldar {

inline constexpr double MAX_FRAME_DT = 0.1;

class FrameClock {
public:
    FrameClock() = default;
    FrameClock(double fixed_dt, bool measured) : fixed_dt_(fixed_dt), measured_(measured) {}

    // Counts the next frame's time from `now` (the window has just opened).
    void restart(std::uint64_t now) { last_ = now; }
    // The step of the frame starting at counter `now`, read at `frequency` ticks a second.
    double next_dt(std::uint64_t now, std::uint64_t frequency);

private:
    double fixed_dt_ = 0;
    bool measured_ = true;
    std::uint64_t last_ = 0;
};

}  // namespace veldar
