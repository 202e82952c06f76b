#pragma once
// Frame benchmark: CPU time of update and of draw submission per frame
// (p50, p99), draw calls per frame and heap allocations per frame, measured
// over N frames after a warm-up, printed to stdout.

#include "platform/App.h"

namespace veldar {

// Hooks the app; prints the figures when the last frame is done.
void attach_frame_bench(App& app, long frames, long warmup);

}  // namespace veldar
