// Answers per second through GameManager::commit_choice with no subscribers,
// playing whole seasons of the packaged content, and the heap allocations
// made per answer.

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include <benchmark/benchmark.h>

#include "core/CardDatabase.h"
#include "core/Random.h"
#include "core/ResourceSource.h"
#include "services/GameManager.h"
#include "services/SaveManager.h"
#include "services/SoundCues.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}

// Every heap allocation of the process is counted. The replacement pair uses
// malloc and free on both sides, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const veldar::CardDatabase& content() {
    static const std::optional<veldar::CardDatabase> db = [] {
        std::vector<veldar::ContentError> errors;
        return veldar::CardDatabase::load(veldar::DirectorySource(VELDAR_BENCH_ASSETS), errors);
    }();
    if (!db) std::abort();
    return *db;
}

void BM_CommitChoice(benchmark::State& state) {
    const auto& db = content();
    veldar::SaveManager profile;
    veldar::SilentSoundCues sound;
    veldar::Random random(2024);
    veldar::GameManager gm(db, profile, sound, random);
    gm.create_manager("Kaan", "Yücel", "possession");
    gm.sign_club("anadolu_kartali");

    std::uint64_t answers = 0, turn = 0;
    // Warm up one season so that the reused storage has grown.
    for (int i = 0; i < 200; ++i) {
        const auto& s = gm.state();
        if (s.is_game_over) gm.sign_club("anadolu_kartali");
        else if (s.is_awaiting_season_choice) gm.continue_at_current_club();
        else if (s.is_awaiting_chapter_splash) gm.proceed_after_chapter_splash();
        else gm.commit_choice(++turn % 3 ? "left" : "right");
    }
    const std::uint64_t allocations_before = allocations.load();
    for (auto _ : state) {
        const auto& s = gm.state();
        if (s.is_game_over) {
            gm.sign_club("anadolu_kartali");
        } else if (s.is_awaiting_season_choice) {
            gm.continue_at_current_club();
        } else if (s.is_awaiting_chapter_splash) {
            gm.proceed_after_chapter_splash();
        } else {
            gm.commit_choice(++turn % 3 ? "left" : "right");
            ++answers;
        }
    }
    const std::uint64_t made = allocations.load() - allocations_before;
    state.counters["answers_per_s"] = benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kIsRate);
    state.counters["allocs_per_answer"] = answers ? static_cast<double>(made) / static_cast<double>(answers) : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(answers));
}
BENCHMARK(BM_CommitChoice)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
