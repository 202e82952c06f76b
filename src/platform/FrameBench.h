#pragma once
// The frame benchmark behind `--bench N`, the same for every scene the game
// binary opens (the showcase, the gallery, the game). The app feeds it each
// frame's timing; after a warm-up it keeps N frames and then reports:
//
//   frames measured        840 (after 60 warm-up)
//   update   ms  p50 0.102  p99 0.150
//   ...
//   {"bench": "gallery", "first_frame_ms": 212.4, "peak_rss_mb": 131.2, ...}
//
// The last line is one JSON object, so runs can be compared by a script
// (`make bench` tabulates it; `--bench-json PATH` also writes it to a file).
// Start-up spans (`mark_startup`) say where the time before the first drawn
// frame went.

#include <cstdint>
#include <string>
#include <vector>

namespace veldar {

struct FrameTiming;

struct BenchFigures {
    std::string label;
    long frames = 0, warmup = 0;
    double first_frame_ms = 0;     // process start to the first frame on screen
    double peak_rss_mb = 0;        // the process's high-water resident memory
    double update_p50_ms = 0, update_p99_ms = 0;
    double submit_p50_ms = 0, submit_p99_ms = 0;
    double whole_p50_ms = 0, whole_p99_ms = 0;  // update, submit, swap and rasterising
    long frames_over_16_6ms = 0;   // whole frames that missed a 60 Hz refresh
    int draw_calls_max = 0;
    double draw_calls_mean = 0;
    double captures_per_frame = 0;  // effect captures redrawn, on average
    double allocations_per_frame = -1;  // -1: not counted in this binary
};

class FrameBench {
public:
    FrameBench(long frames, long warmup);

    // One frame's timing; true once the measured frames are all in.
    bool add(const FrameTiming& t);
    bool done() const { return static_cast<long>(update_.size()) >= frames_; }
    long seen() const { return seen_; }
    long frames_kept() const { return static_cast<long>(update_.size()); }

    BenchFigures figures(const std::string& label, double first_frame_ms, double peak_rss_mb) const;

    // A binary that counts its heap allocations (its own operator new)
    // registers the counter; without one the figure is left out.
    static void set_allocation_counter(std::uint64_t (*count)());

private:
    long frames_, warmup_;
    long seen_ = 0;
    std::uint64_t alloc_start_ = 0, alloc_end_ = 0;
    std::vector<double> update_, submit_, whole_;
    std::vector<int> calls_;
    long captures_ = 0;
};

// The q-quantile (0..1) of `v` by the nearest rank; 0 when empty.
double percentile(std::vector<double> v, double q);

// The report: readable lines, then the JSON line.
std::string bench_report(const BenchFigures& f);
std::string bench_json(const BenchFigures& f);

// Start-up spans: milliseconds since the process started, by name, in order.
struct StartupMark {
    const char* name;
    double ms;
};
void mark_startup(const char* name);
const std::vector<StartupMark>& startup_marks();
double ms_since_process_start();
// High-water resident memory of this process in MiB (0 where unknown).
double peak_rss_mb();

}  // namespace veldar
