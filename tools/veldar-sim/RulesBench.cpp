// Answers per second through GameManager::commit_choice with no subscribers,
// playing whole seasons of the packaged content, and the heap allocations
// made per answer; and the wall time of the simulator's 100000 careers.

#include <cstdlib>
#include <new>
#include <optional>

#include <benchmark/benchmark.h>

#include "Simulator.h"
#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "rules/GameManager.h"
#include "profile/SaveManager.h"
#include "rules/SoundCues.h"

namespace {
// Per thread, so the simulator's workers do not contend on one counter.
thread_local std::uint64_t allocations = 0;
}

// Every heap allocation of the process is counted. The replacement pair uses
// malloc and free on both sides, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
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
        const veldar::Phase phase = gm.phase();
        if (phase == veldar::Phase::dismissed) gm.sign_club("anadolu_kartali");
        else if (phase == veldar::Phase::season_report) gm.continue_at_current_club();
        else if (phase == veldar::Phase::chapter_splash) gm.proceed_after_chapter_splash();
        else gm.commit_choice(++turn % 3 ? veldar::Side::left : veldar::Side::right);
    }
    const std::uint64_t allocations_before = allocations;
    for (auto _ : state) {
        const veldar::Phase phase = gm.phase();
        if (phase == veldar::Phase::dismissed) {
            gm.sign_club("anadolu_kartali");
        } else if (phase == veldar::Phase::season_report) {
            gm.continue_at_current_club();
        } else if (phase == veldar::Phase::chapter_splash) {
            gm.proceed_after_chapter_splash();
        } else {
            gm.commit_choice(++turn % 3 ? veldar::Side::left : veldar::Side::right);
            ++answers;
        }
    }
    const std::uint64_t made = allocations - allocations_before;
    state.counters["answers_per_s"] = benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kIsRate);
    state.counters["allocs_per_answer"] = answers ? static_cast<double>(made) / static_cast<double>(answers) : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(answers));
}
BENCHMARK(BM_CommitChoice)->MinTime(2.0);

// What `veldar-sim --careers 100000` does, on every core.
void BM_SimulateCareers(benchmark::State& state) {
    veldar::SimConfig config;
    config.careers = static_cast<std::uint64_t>(state.range(0));
    for (const auto& c : content().CLUBS()) config.clubs.push_back(c.id);
    for (const auto& t : content().TACTICS()) config.tactics.push_back(t.id);
    std::uint64_t answers = 0;
    for (auto _ : state) {
        const veldar::SimResult result = veldar::simulate(content(), config);
        for (const auto& g : result.groups) answers += g.answers;
    }
    state.counters["answers"] = static_cast<double>(answers);
}
BENCHMARK(BM_SimulateCareers)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
