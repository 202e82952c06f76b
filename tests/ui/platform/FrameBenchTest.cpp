#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/App.h"
#include "platform/FrameBench.h"

namespace veldar {
namespace {

FrameTiming timing(double update, double submit, double whole, int calls) {
    FrameTiming t;
    t.update_ms = update;
    t.submit_ms = submit;
    t.frame_ms = whole;
    t.draw_calls = calls;
    return t;
}

TEST(FrameBench, LeavesTheWarmUpOutAndTakesTheTailOfWhatFollows) {
    FrameBench bench(100, 3);
    // A slow warm-up (first uploads, shader builds) that must not count.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(bench.add(timing(50, 50, 500, 90)));
    // 98 ordinary frames, then two slow ones: p99 of 100 is the 99th value.
    for (int i = 0; i < 98; ++i) EXPECT_FALSE(bench.add(timing(0.2, 4.0, i % 2 ? 9.0 : 7.0, 30 + i % 5)));
    EXPECT_FALSE(bench.add(timing(0.3, 7.0, 17.0, 38)));
    EXPECT_TRUE(bench.add(timing(0.4, 8.0, 25.0, 39)));
    EXPECT_TRUE(bench.done());
    EXPECT_TRUE(bench.add(timing(99, 99, 999, 99))) << "frames after the last are ignored";

    const BenchFigures f = bench.figures("gallery", 210.5, 120.0);
    EXPECT_EQ(f.frames, 100);
    EXPECT_DOUBLE_EQ(f.update_p50_ms, 0.2);
    EXPECT_DOUBLE_EQ(f.submit_p50_ms, 4.0);
    EXPECT_DOUBLE_EQ(f.submit_p99_ms, 7.0);
    EXPECT_DOUBLE_EQ(f.whole_p99_ms, 17.0);
    EXPECT_EQ(f.frames_over_16_6ms, 2);
    EXPECT_EQ(f.frames_over_8_3ms, 51);
    EXPECT_DOUBLE_EQ(f.whole_max_ms, 25.0);
    EXPECT_DOUBLE_EQ(f.update_max_ms, 0.4);
    EXPECT_EQ(f.draw_calls_max, 39);
}

// Frames that build or destroy nodes may allocate; the steady figure counts
// only the others, and the slow-frame list and the busiest frame name frames
// by their number from the first, warm-up included.
TEST(FrameBench, CountsSteadyFramesApartAndNamesTheSlowOnes) {
    FrameBench bench(6, 2);
    auto frame = [](double submit, int calls, long allocs, bool built) {
        FrameTiming t = timing(0.1, submit, submit + 1, calls);
        t.allocations = allocs;
        t.showed_new = built;
        return t;
    };
    bench.add(frame(40, 50, 900, true));  // warm-up
    bench.add(frame(40, 50, 900, true));
    bench.add(frame(2, 20, 0, false));
    bench.add(frame(9, 41, 120, true));  // frame 3: a card built
    bench.add(frame(3, 20, 3, false));
    bench.add(frame(2, 20, 0, false));
    bench.add(frame(7, 22, 1, false));
    bench.add(frame(2, 20, 0, false));
    const BenchFigures f = bench.figures("season", 0, 0);
    EXPECT_DOUBLE_EQ(f.allocations_per_frame, 124.0 / 6);
    EXPECT_EQ(f.steady_frames, 5);
    EXPECT_DOUBLE_EQ(f.steady_allocations_per_frame, 4.0 / 5);
    EXPECT_EQ(f.draw_calls_max, 41);
    EXPECT_EQ(f.draw_calls_max_frame, 3);
    ASSERT_GE(f.slowest_submits.size(), 3u);
    EXPECT_EQ(f.slowest_submits[0].frame, 3);
    EXPECT_EQ(f.slowest_submits[1].frame, 6);
    EXPECT_EQ(f.slowest_submits[2].frame, 4);
    const std::string json = bench_json(f);
    EXPECT_NE(json.find("\"steady_allocations_per_frame\": 0.800"), std::string::npos) << json;
    EXPECT_NE(json.find("\"allocations_per_frame\": 20.667"), std::string::npos) << json;
}

TEST(FrameBench, LeavesAllocationsOutWhereTheyAreNotCounted) {
    FrameBench bench(2, 0);
    bench.add(timing(0.1, 1, 2, 10));  // allocations -1: this binary does not count them
    bench.add(timing(0.1, 1, 2, 10));
    const BenchFigures f = bench.figures("probe", 0, 0);
    EXPECT_LT(f.allocations_per_frame, 0);
    EXPECT_NE(bench_json(f).find("\"steady_allocations_per_frame\": null"), std::string::npos);
}

TEST(FrameBench, PercentileOfFewValues) {
    EXPECT_EQ(percentile({}, 0.99), 0);
    EXPECT_EQ(percentile({3}, 0.99), 3);
    EXPECT_EQ(percentile({5, 1, 3}, 0.5), 3);
    EXPECT_EQ(percentile({5, 1, 3}, 1.0), 5);
    EXPECT_EQ(percentile({5, 1, 3}, 0.0), 1);
}

// The whole road: --bench makes the app quit by itself after warm-up and
// measured frames, and the JSON line carries every figure a script compares.
TEST(FrameBench, HeadlessRunStopsAfterItsFramesAndWritesTheJsonLine) {
    const auto path = std::filesystem::temp_directory_path() / ("veldar_bench_" + std::to_string(::getpid()) + ".json");
    AppOptions o;
    o.headless = true;
    o.bench_frames = 5;
    o.bench_warmup = 2;
    o.bench_json = path.string();
    o.bench_label = "probe";
    App app(o);
    ASSERT_TRUE(app.start());
    int frames = 0;
    app.on_frame_done = [&](const FrameTiming&) {
        if (++frames > 20) app.quit(3);  // a bench that never ends fails here
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(frames, 7);
    EXPECT_GT(app.first_frame_ms(), 0);

    std::ifstream in(path);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    std::filesystem::remove(path);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["bench"], "probe");
    EXPECT_EQ(j["frames"], 5);
    for (const char* key : {"first_frame_ms", "peak_rss_mb", "update_p50_ms", "update_p99_ms", "update_max_ms",
                            "submit_p99_ms", "whole_p99_ms", "whole_max_ms", "frames_over_16_6ms",
                            "frames_over_8_3ms", "draw_calls_max"})
        EXPECT_TRUE(j.contains(key) && j[key].is_number()) << key;
    EXPECT_GT(j["peak_rss_mb"].get<double>(), 1.0);
}

}  // namespace
}  // namespace veldar
