// Figures for the content's hot paths: an answer's deltas with the coach's
// tactic bonus, and the match phase cards the rules build during a match.

#include <benchmark/benchmark.h>

#include "content/CardDatabase.h"

namespace {

// Loaded on the first call and kept for the whole run, so the benchmarks share one database. A
// failed load aborts, since there would be nothing to measure.
const veldar::CardDatabase& database() {
    static const veldar::CardDatabase db = [] {
        std::vector<veldar::ContentError> errors;
        auto loaded = veldar::CardDatabase::load(veldar::DirectorySource(veldar::default_assets_dir()), errors);
        if (!loaded) std::abort();
        return std::move(*loaded);
    }();
    return db;
}

void AnswerDeltasWithTacticBonus(benchmark::State& state) {
    // Fetched ahead of the loop, which keeps a first load out of the timing.
    const auto& cards = database().get_cards();
    const int youth = database().tactic_index("youth");
    std::size_t i = 0;
    for (auto _ : state) {
        // Steps through all the cards in turn, wrapping at the end, so the figure is an average
        // over the content and not one card's cost.
        const veldar::Card& card = cards[i++ % cards.size()];
        benchmark::DoNotOptimize(card.left.deltas_for(youth));
        benchmark::DoNotOptimize(card.right.deltas_for(youth));
    }
    // Two items per round: the left and the right answer.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(AnswerDeltasWithTacticBonus);

// Fills the same card each round, so its strings can reuse their storage; MatchCardFresh measures
// the form that returns a new card.
void MatchCardIntoReusedCard(benchmark::State& state) {
    veldar::MatchState match;
    match.rival = database().RIVAL_CLUBS()[2];
    match.is_cup = true;
    match.cup_stage_label = "TÜRKİYE KUPASI • YARI FİNAL";
    // A fixed seed, so each run makes the same draws.
    veldar::Random random(7);
    veldar::Card card;
    int phase = 0;
    for (auto _ : state) {
        database().build_matchday_card(phase, match, random, card);
        // Cycles through phases 0, 1, 2 and back to 0.
        phase = (phase + 1) % 3;
        benchmark::DoNotOptimize(card.text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MatchCardIntoReusedCard);

void MatchCardFresh(benchmark::State& state) {
    veldar::MatchState match;
    match.rival = database().RIVAL_CLUBS()[2];
    veldar::Random random(7);
    int phase = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(database().build_matchday_card(phase, match, random));
        phase = (phase + 1) % 3;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MatchCardFresh);

void CrisisCard(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(database().build_crisis_rescue_card("budget"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CrisisCard);

void LoadAllContent(benchmark::State& state) {
    const veldar::DirectorySource source(veldar::default_assets_dir());
    for (auto _ : state) {
        // Fresh each round, so errors of one load do not pile up in the next.
        std::vector<veldar::ContentError> errors;
        benchmark::DoNotOptimize(veldar::CardDatabase::load(source, errors));
    }
}
BENCHMARK(LoadAllContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
