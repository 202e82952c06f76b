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
//
// A steady frame is one that showed nothing new: no node was built or
// destroyed, no text or picture changed, none went to the GPU. It
// should allocate nothing; frames that build a card or open a screen may.
// The report counts the two kinds apart, names the frame with the most draw
// calls and the slowest submits with what they did (GPU uploads, programs
// built, captures), and with `--bench-alloc-trace` prints where the
// measured frames' allocations came from.

#include <cstdint>
#include <string>
#include <vector>

namespace veldar {

struct FrameTiming;

// What one measured frame did, for the report's list of slow frames.
struct FrameNote {
    long frame = 0;  // from the first, warm-up included
    double update_ms = 0, submit_ms = 0, whole_ms = 0;
    int draw_calls = 0, texture_uploads = 0, atlas_uploads = 0, programs_built = 0, captures_drawn = 0;
    double repainted_share = 0;
    double shaded_windows = 0;
    long allocations = 0;
    long driver_allocations = -1;  // made inside the GL driver (-1: not traced)
    bool showed_new = false;
};

struct BenchFigures {
    std::string label;
    long frames = 0, warmup = 0;
    double first_frame_ms = 0;     // process start to the first frame on screen
    double peak_rss_mb = 0;        // the process's high-water resident memory
    double update_p50_ms = 0, update_p99_ms = 0, update_max_ms = 0;
    double submit_p50_ms = 0, submit_p99_ms = 0;
    double whole_p50_ms = 0, whole_p99_ms = 0, whole_max_ms = 0;  // update, submit, swap and rasterising
    long frames_over_16_6ms = 0;   // whole frames that missed a 60 Hz refresh
    long frames_over_8_3ms = 0;    // and those that would miss a 120 Hz one
    int draw_calls_max = 0;
    double draw_calls_mean = 0;
    double captures_per_frame = 0;  // effect captures redrawn, on average
    double repainted_share_mean = 0;  // of the window drawn again a frame, on average
    // Pixels the draws of a frame covered, in windows' worth: the bare
    // window draws 1. Unlike the times, no other load on the machine moves it.
    double shaded_windows_p50 = 0, shaded_windows_p99 = 0, shaded_windows_mean = 0;
    double allocations_per_frame = -1;  // -1: not counted in this binary
    double steady_allocations_per_frame = -1;  // in frames that showed nothing new
    long steady_frames = 0;
    // Traced runs only: steady frames' allocations less those inside the GL
    // driver (a software rasteriser compiling a shader variant).
    double steady_own_allocations_per_frame = -1;
    long draw_calls_max_frame = -1;  // frame number (from the first, warm-up included)
    std::vector<FrameNote> slowest_submits;  // slowest first
};

// Records where allocations come from; the binary that counts them
// provides it. Each call stack is tallied under the kind of frame it
// allocated in.
struct AllocationTracer {
    void (*start)() = nullptr;
    // Returns how many of the frame's allocations the GL driver made.
    long (*end_frame)(bool steady) = nullptr;
    void (*stop)() = nullptr;
    // The `top` call stacks by count, steady frames' first; readable lines.
    std::string (*report)(int top) = nullptr;
};

class FrameBench {
public:
    FrameBench(long frames, long warmup, bool trace_allocations = false);

    // One frame's timing; true once the measured frames are all in.
    bool add(const FrameTiming& t);
    bool done() const { return frames_kept() >= frames_; }
    long seen() const { return seen_; }
    long frames_kept() const { return static_cast<long>(notes_.size()); }
    // Every measured frame as a line of tab-separated figures, for finding
    // which moments of a run are slow; false when the file cannot be written.
    bool write_frames(const std::string& path) const;

    BenchFigures figures(const std::string& label, double first_frame_ms, double peak_rss_mb) const;

    // A binary that counts its heap allocations (its own operator new)
    // registers the counter; without one the figure is left out.
    static void set_allocation_counter(std::uint64_t (*count)());
    // Allocations so far in the process; -1 where they are not counted.
    static std::int64_t allocations_so_far();
    static void set_allocation_tracer(const AllocationTracer& tracer);
    // The trace's report ("" unless this bench traced allocations).
    std::string allocation_trace(int top) const;

private:
    long frames_, warmup_;
    bool trace_;
    long seen_ = 0;
    std::vector<FrameNote> notes_;  // the measured frames, in order
    bool counted_ = true;  // every measured frame brought its allocation count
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
