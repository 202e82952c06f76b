/*
 * Measures an App's frames through its on_frame_done callback and prints a summary. The callback
 * skips the warm-up frames, stores one sample per measured frame in a shared BenchState, and when
 * the wanted number is reached calls report() and asks the app to quit with code 0. Heap
 * allocations are not sampled by frame: the counter is read at the end of the warm-up and again in
 * report(), and the difference is divided by the frames.
 */
#include "app/FrameBench.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/AllocationCounter.h"

namespace veldar {
namespace {

// The vectors grow in step, one entry per measured frame, so the size of update serves as the
// number measured; seen also counts the warm-up.
struct BenchState {
    long frames = 0, warmup = 0, seen = 0;
    std::vector<double> update, submit, total, gpu, frame;
    std::vector<int> calls;
    std::uint64_t alloc_start = 0;
};

// Takes its own copy because sorting would break the frame order of the caller's samples. The
// index is rounded to the nearest rank: with 100 samples, p 0.99 gives 98.01 + 0.5, so index 98,
// the second largest. No samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void report(const BenchState& s) {
    // Read before anything else, since the vector copies made for percentile() below allocate and
    // would be counted as the frames' own.
    const std::uint64_t allocs = allocation_count() - s.alloc_start;
    const double n = static_cast<double>(s.update.size());
    int max_calls = 0;
    double sum_calls = 0;
    for (int c : s.calls) max_calls = std::max(max_calls, c), sum_calls += c;
    std::printf("frames measured        %zu (after %ld warm-up)\n", s.update.size(), s.warmup);
    std::printf("update   ms  p50 %.3f  p99 %.3f\n", percentile(s.update, 0.5), percentile(s.update, 0.99));
    std::printf("submit   ms  p50 %.3f  p99 %.3f\n", percentile(s.submit, 0.5), percentile(s.submit, 0.99));
    std::printf("upd+sub  ms  p50 %.3f  p99 %.3f\n", percentile(s.total, 0.5), percentile(s.total, 0.99));
    std::printf("raster   ms  p50 %.3f  p99 %.3f  (waiting for the driver after the swap)\n", percentile(s.gpu, 0.5), percentile(s.gpu, 0.99));
    std::printf("frame    ms  p50 %.3f  p99 %.3f  (whole frame: update, submit, swap, raster)\n", percentile(s.frame, 0.5), percentile(s.frame, 0.99));
    std::printf("draw calls per frame   mean %.1f  max %d\n", n > 0 ? sum_calls / n : 0.0, max_calls);
    if (allocations_counted())
        std::printf("allocations per frame  %.3f (%llu in all)\n", n > 0 ? static_cast<double>(allocs) / n : 0.0,
                    static_cast<unsigned long long>(allocs));
    else
        std::printf("allocations per frame  not counted in a sanitizer build\n");
    std::fflush(stdout);
}

}  // namespace

void attach_frame_bench(App& app, long frames, long warmup) {
    auto s = std::make_shared<BenchState>();
    s->frames = frames;
    s->warmup = warmup;
    // Room for every sample is taken up front; a vector growing during the measured frames would
    // add its own allocations to the figure.
    s->update.reserve(static_cast<std::size_t>(frames));
    s->submit.reserve(static_cast<std::size_t>(frames));
    s->total.reserve(static_cast<std::size_t>(frames));
    s->calls.reserve(static_cast<std::size_t>(frames));
    s->gpu.reserve(static_cast<std::size_t>(frames));
    s->frame.reserve(static_cast<std::size_t>(frames));
    // The callback shares ownership of the state, which so outlives this function; app is held by
    // reference.
    app.on_frame_done = [s, &app](const FrameTiming& t) {
        ++s->seen;
        // With a warm-up of 60, the 60th call takes the starting count and the 61st stores the
        // first sample.
        if (s->seen == s->warmup) s->alloc_start = allocation_count();
        if (s->seen <= s->warmup) return;
        s->update.push_back(t.update_ms);
        s->submit.push_back(t.submit_ms);
        // Summed per frame because percentiles do not add up: the slowest update and the slowest
        // submit may fall on different frames.
        s->total.push_back(t.update_ms + t.submit_ms);
        s->calls.push_back(t.draw_calls);
        s->gpu.push_back(t.gpu_wait_ms);
        s->frame.push_back(t.frame_ms);
        // Equality makes the report come once, even if further frames finish after the quit is
        // asked for.
        if (static_cast<long>(s->update.size()) == s->frames) {
            report(*s);
            app.quit(0);
        }
    };
}

}  // namespace veldar
