// Figures for saving the profile after an answer, as the game does it: the
// caller's share of a write handed to the background writer, for a profile
// of a few hundred bytes and for one carrying 3.7 MB of a newer build's keys.
// The longest call is what a frame would feel.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "foundation/BackgroundWriter.h"
#include "profile/SaveManager.h"

namespace {

namespace fs = std::filesystem;

// A data folder holding a profile with `history` entries of a newer build.
fs::path profile_folder(int history) {
    const fs::path dir = fs::temp_directory_path() / ("veldar_profile_bench_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(history));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream out(dir / veldar::SaveManager::SAVE_FILE_NAME);
    out << "{\"reign_count\": 1, \"zz_newer_build_history\": [";
    for (int i = 0; i < history; ++i)
        out << (i ? ", " : "") << "{\"week\": " << i << ", \"note\": \"kayıt " << i << " / ayrıntı\", \"v\": [1, 2, 3]}";
    out << "]}";
    return dir;
}

void SaveAfterAnswer(benchmark::State& state) {
    const fs::path dir = profile_folder(static_cast<int>(state.range(0)));
    veldar::BackgroundWriter writer;
    veldar::SaveManager store(dir);
    store.load_save();
    store.write_in_background(&writer);
    double longest_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.record_card_played("kaptan_arda");
        longest_ms = std::max(
            longest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    store.wait_for_writes();
    state.counters["longest_call_ms"] = longest_ms;
    state.counters["file_mb"] = static_cast<double>(fs::file_size(store.save_path())) / (1024.0 * 1024.0);
    state.counters["disk_writes"] = static_cast<double>(writer.writes_done());
    fs::remove_all(dir);
}
BENCHMARK(SaveAfterAnswer)->Arg(0)->Arg(32500)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
