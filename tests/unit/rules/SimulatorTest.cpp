/*
 * Runs the career simulator on small configurations and checks its totals against each other
 * rather than against stored figures. One test compares runs that differ only in thread count, one
 * balances seasons, endings and cards within a run, and one compares difficulties and answering
 * policies over a larger sample. They share a base configuration and change only the fields they
 * are about, so the seed stays the same throughout.
 */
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
    // Two clubs by two tactics make four groups, so the 48 careers come to 12 in each. Changing
    // any of these lists or the career count affects the group checks below.
    c.clubs = {"bogaz_gunesi", "toros_demir"};
    c.tactics = {"counter", "youth"};
    c.policy = policy;
    c.seasons = 2;
    c.threads = threads;
    return c;
}

TEST(Simulator, SameSeedGivesTheSameFiguresOnAnyNumberOfThreads) {
    for (const Policy policy : {Policy::random, Policy::greedy, Policy::careful}) {
        const SimResult one = simulate(packaged_content(), small_run(1, policy));
        // 48 careers do not divide evenly by 5, so the threads cannot all have the same share of
        // the work.
        const SimResult many = simulate(packaged_content(), small_run(5, policy));
        auto figures = [](const SimResult& r) {
            json j = result_json(packaged_content(), r);
            // The one field left out of the comparison, as it may differ between two equal runs;
            // everything else in the JSON must match exactly.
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
        // Dismissals are kept by ending, so the group's total is the sum over all endings.
        for (const auto& [ending, n] : g.dismissals) dismissed += n;
        EXPECT_EQ(g.careers, config.careers / 4);
        // A season ends in a report or a dismissal, and no career plays
        // more seasons than it was given.
        EXPECT_EQ(g.seasons_started, g.seasons_survived + dismissed);
        // With 12 careers of 2 seasons the limit is 24 a group; a dismissal in the first season
        // leaves it below that.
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

TEST(Simulator, HarderCareersEndSoonerAndCarefulOnesLastLonger) {
    // On "zor" random answers fall before the season is out far more often
    // than on "normal"; answering carefully keeps more seasons alive.
    auto run = [](const char* difficulty, Policy policy) {
        SimConfig c = small_run(4, policy);
        // A larger sample than the base run, 100 careers in each of the four groups, so that the
        // differences below stand out from chance.
        c.careers = 400;
        c.difficulty = difficulty;
        return simulate(packaged_content(), c);
    };
    auto totals = [](const SimResult& r) {
        GroupStats all;
        for (const auto& g : r.groups) all.merge(g);
        return all;
    };
    const GroupStats normal = totals(run("normal", Policy::random));
    const GroupStats hard = totals(run("zor", Policy::random));
    const GroupStats careful = totals(run("zor", Policy::careful));
    // Both runs have 400 careers, so the counts compare directly; the margin of 40 is a tenth of
    // them.
    EXPECT_GT(hard.first_season_dismissals, normal.first_season_dismissals + 40);
    EXPECT_LE(hard.first_season_dismissals, hard.careers);
    // Compares survived/started for the two policies by cross-multiplying, as integer division
    // would round both to 0 or 1. With 500 of 700 against 200 of 500 it tests 500 * 500 = 250000
    // against 200 * 700 = 140000.
    EXPECT_GT(careful.seasons_survived * hard.seasons_started, hard.seasons_survived * careful.seasons_started);
    // A season that dealt a rescue card is one of the seasons played.
    EXPECT_GT(hard.seasons_with_rescue, 0u);
    EXPECT_LE(hard.seasons_with_rescue, hard.seasons_started);
    EXPECT_LE(careful.seasons_in_balance, careful.seasons_survived);

    const json j = result_json(packaged_content(), run("zor", Policy::careful));
    EXPECT_EQ(j["policy"], "careful");
    EXPECT_EQ(j["difficulty"], "zor");
    for (const char* key : {"seasons_with_rescue", "first_season_dismissals", "seasons_in_balance"})
        EXPECT_TRUE(j["groups"][0].contains(key)) << key;
}

}  // namespace
}  // namespace veldar::test
