#include "Simulator.h"

#include <numeric>

#include <gtest/gtest.h>

#include "RulesFixture.h"

namespace veldar::test {
namespace {

SimConfig small_run(unsigned threads, Policy policy) {
    SimConfig c;
    c.careers = 48;
    c.seed = 77;
    c.clubs = {"bogaz_gunesi", "toros_demir"};
    c.tactics = {"counter", "youth"};
    c.policy = policy;
    c.seasons = 2;
    c.threads = threads;
    return c;
}

TEST(Simulator, SameSeedGivesTheSameFiguresOnAnyNumberOfThreads) {
    for (const Policy policy : {Policy::random, Policy::greedy}) {
        const SimResult one = simulate(packaged_content(), small_run(1, policy));
        const SimResult many = simulate(packaged_content(), small_run(5, policy));
        auto figures = [](const SimResult& r) {
            json j = result_json(packaged_content(), r);
            j.erase("seconds");
            return j;
        };
        EXPECT_EQ(figures(one), figures(many));
    }
}

TEST(Simulator, EveryCareerAndSeasonIsAccountedFor) {
    const SimConfig config = small_run(3, Policy::random);
    const SimResult r = simulate(packaged_content(), config);
    ASSERT_EQ(r.groups.size(), 4u);
    std::uint64_t answers = 0;
    for (const auto& g : r.groups) {
        std::uint64_t dismissed = 0;
        for (const auto& [ending, n] : g.dismissals) dismissed += n;
        EXPECT_EQ(g.careers, config.careers / 4);
        // A season ends in a report or a dismissal, and no career plays
        // more seasons than it was given.
        EXPECT_EQ(g.seasons_started, g.seasons_survived + dismissed);
        EXPECT_LE(g.seasons_started, g.careers * static_cast<std::uint64_t>(config.seasons));
        EXPECT_GT(g.matches, 0u);
        answers += g.answers;
    }
    // Every card dealt was answered: careers end on a report or a dismissal.
    const std::uint64_t dealt = std::accumulate(r.cards_dealt.begin(), r.cards_dealt.end(), std::uint64_t{0},
                                                [](std::uint64_t sum, const auto& kv) { return sum + kv.second; });
    EXPECT_EQ(dealt, answers);
    for (const auto& id : r.never_dealt) EXPECT_EQ(r.cards_dealt.count(id), 0u) << id;
    EXPECT_EQ(r.stuck_careers, 0u);
    const std::string table = result_table(packaged_content(), r);
    EXPECT_NE(table.find("toros_demir"), std::string::npos);
    EXPECT_NE(table.find("never dealt"), std::string::npos);
}

}  // namespace
}  // namespace veldar::test
