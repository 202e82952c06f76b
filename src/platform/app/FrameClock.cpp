#include "platform/app/FrameClock.h"

#include <algorithm>

namespace veldar {

double FrameClock::next_dt(std::uint64_t now, std::uint64_t frequency) {
    if (fixed_dt_ > 0) return fixed_dt_;  // a fixed step is exact, however long
    double dt = last_ && frequency ? static_cast<double>(now - last_) / static_cast<double>(frequency) : 1.0 / 60.0;
    last_ = now;
    if (!measured_) dt = 1.0 / 60.0;
    return std::min(dt, MAX_FRAME_DT);
}

}  // namespace veldar
