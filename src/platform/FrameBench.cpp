/*
 * Measures a run frame by frame and turns the kept notes into a report. FrameBench::add drops the
 * warm-up frames and records one FrameNote for each later frame; figures reduces those notes to
 * percentiles, means and maxima, and bench_report prints the result and ends with the line from
 * bench_json. The allocation counter and tracer are shared by the whole process, and the tracer
 * has to be registered before a bench is constructed, because the constructor decides whether to
 * trace. Beside this runs a process clock, set up before main, which times the start-up marks that
 * the report also lists.
 */
#include "platform/FrameBench.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/App.h"

namespace veldar {
namespace {

// Null until a binary registers its counter; allocations_so_far then gives -1, which readers take
// as "not counted" rather than as zero.
std::uint64_t (*g_allocations)() = nullptr;
AllocationTracer g_tracer;

// The kernel keeps a process's start in clock ticks since boot, on the boot
// clock; read once, it anchors a steady clock so later readings are exact.
struct ProcessClock {
    std::chrono::steady_clock::time_point anchor = std::chrono::steady_clock::now();
    double anchor_ms = 0;  // process age at `anchor`
    ProcessClock() {
        std::ifstream stat("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name may hold spaces and parentheses: fields count from the last ')'.
        const auto close = text.rfind(')');
        timespec now{};
        // On this and the later early return anchor_ms stays 0, so ages are then counted from the
        // anchor instead of from the process start.
        if (close == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return;
        // Skips the ')' and the space after it, so the first field read is number 3 of the line.
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        // Reads and drops fields 3 to 21, which leaves the stream at field 22, the start time in
        // ticks. The bound is tested before the extraction, so field 22 itself is not consumed.
        for (int i = 3; i < 22 && rest >> field; ++i) {
        }
        unsigned long long start_ticks = 0;
        if (!(rest >> start_ticks)) return;
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
        // With 100 ticks a second, a start at tick 5000 is 50000 ms after boot; read at 50120 ms,
        // the process is 120 ms old. The start is known only to one tick, 10 ms in this example.
        anchor_ms = std::max(0.0, now_ms - static_cast<double>(start_ticks) * 1000.0 / ticks);
    }
};

// Built during static initialisation, before main, so the anchor is early.
const ProcessClock& process_clock() {
    static const ProcessClock clock;
    return clock;
}
[[maybe_unused]] const ProcessClock& g_clock_at_start = process_clock();

// A static inside a function, so it exists by its first use even when that comes during another
// file's static initialisation.
std::vector<StartupMark>& marks() {
    static std::vector<StartupMark> m;
    return m;
}

}  // namespace

double ms_since_process_start() {
    const ProcessClock& c = process_clock();
    return c.anchor_ms + std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c.anchor).count();
}

// Start-up work on a worker marks its steps too.
std::mutex& marks_lock() {
    static std::mutex m;
    return m;
}

// Keeps the pointer, not a copy of the text, so the name must outlive the report; a string literal
// does. The time is read with the lock held, so marks from several threads are stored in order of
// time.
void mark_startup(const char* name) {
    const std::lock_guard<std::mutex> hold(marks_lock());
    marks().push_back({name, ms_since_process_start()});
}
// The reference is handed out without marks_lock, so read it once the threads that mark have
// finished.
const std::vector<StartupMark>& startup_marks() { return marks(); }

// The kernel gives this figure in kB: "VmHWM:  134144 kB" becomes 131.0. Parsing starts after the
// six characters of the label; strtod skips the blanks and stops at the unit.
double peak_rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Takes its own copy because it sorts, so the caller's order survives. Adding 0.5 before the cast
// rounds to the nearest index: for 840 values, q 0.99 gives 830.61 + 0.5, index 831. With four
// values the median is index 2, the upper of the middle two, not their mean.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void FrameBench::set_allocation_counter(std::uint64_t (*count)()) { g_allocations = count; }

std::int64_t FrameBench::allocations_so_far() {
    return g_allocations ? static_cast<std::int64_t>(g_allocations()) : -1;
}

// Register this before constructing the bench that is to trace: the constructor checks the four
// hooks once, and later calls use them unchecked.
void FrameBench::set_allocation_tracer(const AllocationTracer& tracer) { g_tracer = tracer; }

// At least one frame is measured, and a negative warm-up counts as none. Room for the notes is
// reserved here so that add does not grow the vector, and so allocate, during the frames it
// measures. Without a warm-up the tracer must start here, since add starts it only on the last
// warm-up frame.
FrameBench::FrameBench(long frames, long warmup, bool trace_allocations)
    : frames_(std::max(1L, frames)), warmup_(std::max(0L, warmup)),
      trace_(trace_allocations && g_tracer.start && g_tracer.end_frame && g_tracer.stop && g_tracer.report) {
    notes_.reserve(static_cast<std::size_t>(frames_));
    if (trace_ && warmup_ == 0) g_tracer.start();
}

// With 60 warm-up and 840 measured frames, calls 1 to 60 return false, call 61 stores the first
// note as frame 60, and call 900 returns true. Calls after that change nothing.
bool FrameBench::add(const FrameTiming& t) {
    if (done()) return true;
    ++seen_;
    if (seen_ <= warmup_) {
        // Started at the end of the last warm-up frame, so the trace begins with the first
        // measured one.
        if (seen_ == warmup_ && trace_) g_tracer.start();
        return false;
    }
    FrameNote n;
    n.frame = seen_ - 1;
    n.update_ms = t.update_ms;
    n.submit_ms = t.submit_ms;
    n.whole_ms = t.frame_ms;
    n.draw_calls = t.draw_calls;
    n.texture_uploads = t.texture_uploads;
    n.atlas_uploads = t.atlas_uploads;
    n.programs_built = t.programs_built;
    n.captures_drawn = t.captures_drawn;
    n.repainted_share = t.repainted_share;
    n.shaded_windows = t.shaded_windows;
    n.allocations = t.allocations;
    n.showed_new = t.showed_new;
    notes_.push_back(n);
    // One uncounted frame spoils the averages for good: the flag is not set back, and figures then
    // leaves the allocation figures at -1.
    if (t.allocations < 0) counted_ = false;
    if (trace_) {
        // The tracer needs to know whether the frame was steady, which is the opposite of
        // showed_new. Without tracing the note keeps its -1.
        notes_.back().driver_allocations = g_tracer.end_frame(!t.showed_new);
        if (done()) g_tracer.stop();
    }
    return done();
}

bool FrameBench::write_frames(const std::string& path) const {
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fputs("frame\twhole_ms\tupdate_ms\tsubmit_ms\tdraw_calls\trepainted\tshaded_windows\tcaptures\tshowed_new\tallocations\n",
               out);
    for (const FrameNote& n : notes_)
        std::fprintf(out, "%ld\t%.3f\t%.3f\t%.3f\t%d\t%.3f\t%.3f\t%d\t%d\t%ld\n", n.frame, n.whole_ms, n.update_ms, n.submit_ms,
                     n.draw_calls, n.repainted_share, n.shaded_windows, n.captures_drawn, n.showed_new ? 1 : 0, n.allocations);
    // Output is buffered, so a full disk may show only when closing flushes it; that result
    // decides success.
    return std::fclose(out) == 0;
}

std::string FrameBench::allocation_trace(int top) const { return trace_ ? g_tracer.report(top) : std::string(); }

// Works on the notes kept so far, so it can be called before the bench is done. With no notes the
// means and maxima are 0, not a division by zero.
BenchFigures FrameBench::figures(const std::string& label, double first_frame_ms, double rss_mb) const {
    BenchFigures f;
    f.label = label;
    f.frames = frames_kept();
    f.warmup = warmup_;
    f.first_frame_ms = first_frame_ms;
    f.peak_rss_mb = rss_mb;
    std::vector<double> update, submit, whole, shaded;
    for (const FrameNote& n : notes_) {
        update.push_back(n.update_ms);
        submit.push_back(n.submit_ms);
        whole.push_back(n.whole_ms);
        shaded.push_back(n.shaded_windows);
    }
    f.shaded_windows_p50 = percentile(shaded, 0.5);
    f.shaded_windows_p99 = percentile(shaded, 0.99);
    for (const double s : shaded) f.shaded_windows_mean += s;
    if (!shaded.empty()) f.shaded_windows_mean /= static_cast<double>(shaded.size());
    f.update_p50_ms = percentile(update, 0.5);
    f.update_p99_ms = percentile(update, 0.99);
    f.submit_p50_ms = percentile(submit, 0.5);
    f.submit_p99_ms = percentile(submit, 0.99);
    f.whole_p50_ms = percentile(whole, 0.5);
    f.whole_p99_ms = percentile(whole, 0.99);
    // The empty test matters: max_element would return end(), which must not be dereferenced.
    f.update_max_ms = update.empty() ? 0 : *std::max_element(update.begin(), update.end());
    f.whole_max_ms = whole.empty() ? 0 : *std::max_element(whole.begin(), whole.end());
    f.frames_over_16_6ms = static_cast<long>(std::count_if(whole.begin(), whole.end(), [](double ms) { return ms > 16.6; }));
    f.frames_over_8_3ms = static_cast<long>(std::count_if(whole.begin(), whole.end(), [](double ms) { return ms > 8.3; }));
    double sum = 0;
    long allocs = 0, steady_allocs = 0, steady_driver = 0, captures = 0;
    double repainted = 0;
    for (const FrameNote& n : notes_) {
        captures += n.captures_drawn;
        repainted += n.repainted_share;
        // Strictly greater, so the earliest frame with the highest count is the one named.
        if (n.draw_calls > f.draw_calls_max) f.draw_calls_max = n.draw_calls, f.draw_calls_max_frame = n.frame;
        sum += n.draw_calls;
        allocs += n.allocations;
        // An untraced frame carries -1 for the driver; the clamp keeps that from being summed as a
        // real count.
        if (!n.showed_new) ++f.steady_frames, steady_allocs += n.allocations, steady_driver += std::max(0L, n.driver_allocations);
    }
    const auto frames = static_cast<double>(notes_.size());
    f.draw_calls_mean = notes_.empty() ? 0 : sum / frames;
    f.captures_per_frame = notes_.empty() ? 0 : static_cast<double>(captures) / frames;
    f.repainted_share_mean = notes_.empty() ? 0 : repainted / frames;
    // Otherwise the figures keep their -1, which the JSON shows as null and the report as "not
    // counted".
    if (counted_ && !notes_.empty()) {
        f.allocations_per_frame = static_cast<double>(allocs) / frames;
        // A run without steady frames gives 0 here, so read this figure together with
        // steady_frames.
        f.steady_allocations_per_frame =
            f.steady_frames ? static_cast<double>(steady_allocs) / static_cast<double>(f.steady_frames) : 0;
        // For example, 10 steady frames with 50 allocations, 40 of them in the driver, give 5.0
        // steady and 1.0 own per frame.
        if (trace_)
            f.steady_own_allocations_per_frame =
                f.steady_frames ? static_cast<double>(steady_allocs - steady_driver) / static_cast<double>(f.steady_frames) : 0;
    }
    // Sorts a copy, because notes_ must stay in frame order for write_frames. Only the five
    // largest submit times are put in order; the rest are cut off.
    f.slowest_submits = notes_;
    const auto keep = std::min<std::size_t>(5, f.slowest_submits.size());
    std::partial_sort(f.slowest_submits.begin(), f.slowest_submits.begin() + static_cast<std::ptrdiff_t>(keep),
                      f.slowest_submits.end(), [](const FrameNote& a, const FrameNote& b) { return a.submit_ms > b.submit_ms; });
    f.slowest_submits.resize(keep);
    return f;
}

static std::string count(double per_frame) {
    if (per_frame < 0) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", per_frame);
    return buf;
}

// The label goes between the quotes unescaped, so it must hold no quote or backslash. It must also
// be short, as text beyond the buffer is cut and the closing brace would go with it. The strings
// made by count live until the call ends, so their c_str() pointers hold.
std::string bench_json(const BenchFigures& f) {
    char buf[1536];
    std::snprintf(buf, sizeof buf,
                  "{\"bench\": \"%s\", \"frames\": %ld, \"first_frame_ms\": %.1f, \"peak_rss_mb\": %.1f, "
                  "\"update_p50_ms\": %.3f, \"update_p99_ms\": %.3f, \"update_max_ms\": %.3f, "
                  "\"submit_p50_ms\": %.3f, \"submit_p99_ms\": %.3f, "
                  "\"whole_p50_ms\": %.3f, \"whole_p99_ms\": %.3f, \"whole_max_ms\": %.3f, "
                  "\"frames_over_16_6ms\": %ld, \"frames_over_8_3ms\": %ld, "
                  "\"draw_calls_max\": %d, \"draw_calls_mean\": %.1f, \"repainted_share_mean\": %.3f, "
                  "\"shaded_windows_p50\": %.2f, \"shaded_windows_p99\": %.2f, \"shaded_windows_mean\": %.2f, "
                  "\"allocations_per_frame\": %s, "
                  "\"steady_allocations_per_frame\": %s, \"steady_frames\": %ld}",
                  f.label.c_str(), f.frames, f.first_frame_ms, f.peak_rss_mb, f.update_p50_ms, f.update_p99_ms,
                  f.update_max_ms, f.submit_p50_ms, f.submit_p99_ms, f.whole_p50_ms, f.whole_p99_ms, f.whole_max_ms,
                  f.frames_over_16_6ms, f.frames_over_8_3ms,
                  f.draw_calls_max, f.draw_calls_mean, f.repainted_share_mean, f.shaded_windows_p50, f.shaded_windows_p99,
                  f.shaded_windows_mean, count(f.allocations_per_frame).c_str(),
                  count(f.steady_allocations_per_frame).c_str(), f.steady_frames);
    return buf;
}

std::string bench_report(const BenchFigures& f) {
    std::string out;
    char line[256];
    // Cuts a line at 255 characters. The arguments pass through C varargs, so strings have to be
    // given as c_str().
    auto add = [&](const char* fmt, auto... args) {
        std::snprintf(line, sizeof line, fmt, args...);
        out += line;
    };
    add("%s bench\n", f.label.c_str());
    for (const StartupMark& m : startup_marks()) add("  start-up  %-22s %8.1f ms\n", m.name, m.ms);
    add("  frames measured        %ld (after %ld warm-up)\n", f.frames, f.warmup);
    add("  update   ms  p50 %.3f  p99 %.3f  max %.3f\n", f.update_p50_ms, f.update_p99_ms, f.update_max_ms);
    add("  submit   ms  p50 %.3f  p99 %.3f\n", f.submit_p50_ms, f.submit_p99_ms);
    add("  whole    ms  p50 %.3f  p99 %.3f  max %.3f  over 16.6 ms: %ld  over 8.3 ms: %ld  (update, submit, swap, rasterising)\n",
        f.whole_p50_ms, f.whole_p99_ms, f.whole_max_ms, f.frames_over_16_6ms, f.frames_over_8_3ms);
    add("  draw calls per frame   mean %.1f  max %d at frame %ld  (effect captures redrawn: %.2f a frame)\n",
        f.draw_calls_mean, f.draw_calls_max, f.draw_calls_max_frame, f.captures_per_frame);
    add("  window drawn again     %.1f %% a frame, on average (the rest kept from the frame before)\n",
        100.0 * f.repainted_share_mean);
    add("  pixels drawn, in windows  p50 %.2f  p99 %.2f  mean %.2f  (all targets; the bare window draws 1)\n",
        f.shaded_windows_p50, f.shaded_windows_p99, f.shaded_windows_mean);
    if (f.allocations_per_frame >= 0) {
        add("  allocations per frame  %.3f\n", f.allocations_per_frame);
        add("  steady allocations per frame  %.3f  (%ld frames showed nothing new)\n",
            f.steady_allocations_per_frame, f.steady_frames);
        if (f.steady_own_allocations_per_frame >= 0)
            add("  steady allocations per frame outside the GL driver  %.3f\n", f.steady_own_allocations_per_frame);
    } else {
        out += "  allocations per frame  not counted in this binary\n";
    }
    if (!f.slowest_submits.empty()) out += "  slowest submits (frame: ms, draw calls, uploads of textures/atlas, programs built, captures, allocations)\n";
    for (const FrameNote& n : f.slowest_submits) {
        // Stays empty for an untraced frame, so its %s prints nothing.
        char driver[48] = "";
        if (n.driver_allocations >= 0) std::snprintf(driver, sizeof driver, " (%ld in the GL driver)", n.driver_allocations);
        add("    %6ld: %6.2f ms  %2d calls  %d/%d up  %d prog  %d capt  %ld alloc%s%s\n", n.frame, n.submit_ms, n.draw_calls,
            n.texture_uploads, n.atlas_uploads, n.programs_built, n.captures_drawn, n.allocations, driver,
            n.showed_new ? "  (showed new)" : "");
    }
    add("  first frame %.1f ms after the process started; peak resident %.1f MiB\n", f.first_frame_ms, f.peak_rss_mb);
    // Appended directly, since the JSON is longer than the line buffer of add.
    out += bench_json(f);
    out += '\n';
    return out;
}

}  // namespace veldar
