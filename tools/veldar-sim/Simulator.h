#pragma once
// Plays many careers headless and gathers the balance figures: how long coaches
// last at each club with each tactic, how they fall, what they win and which
// cards and arc stages the dealer actually reaches.
//
// Careers are independent and each has its own seed derived from the run's
// seed and its number, so the figures are the same for a seed whatever the
// number of threads.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/CardDatabase.h"

namespace veldar {

// random: either side with even chance. greedy: the side whose raw effects
// (with the tactic's bonus) leave the lowest pillar highest. careful: the same
// judged by what the rules would really do (difficulty, statuses, damping,
// the floor), ties by the sum.
enum class Policy { random, greedy, careful };
std::string_view policy_name(Policy policy) noexcept;

struct SimConfig {
    std::uint64_t careers = 1000;
    std::uint64_t seed = 1;
    std::vector<std::string> clubs;    // ids; careers cycle through every club x tactic pair
    std::vector<std::string> tactics;
    Policy policy = Policy::random;
    std::string difficulty = "normal";
    int seasons = 3;                   // a career ends at its first dismissal or after this many seasons
    unsigned threads = 0;              // 0: one per core
};

struct GroupStats {
    std::string club;
    std::string tactic;
    std::uint64_t careers = 0;
    std::uint64_t seasons_started = 0;
    std::uint64_t seasons_survived = 0;
    std::map<std::string, std::uint64_t> dismissals;  // ending id -> count
    std::uint64_t answers = 0;
    std::uint64_t matches = 0;
    std::uint64_t cup_titles = 0;
    std::uint64_t league_titles = 0;
    std::uint64_t renewals_refused = 0;                // seasons after which the board let the coach go
    std::uint64_t seasons_with_rescue = 0;             // seasons in which a rescue card was dealt
    std::uint64_t first_season_dismissals = 0;         // careers ended before their first season did
    std::uint64_t seasons_in_balance = 0;              // seasons ended with every pillar 35..90
    std::map<std::string, std::uint64_t> trophies;    // trophy id -> careers that unlocked it

    void merge(const GroupStats& other);
};

struct SimResult {
    SimConfig config;
    std::vector<GroupStats> groups;                   // club-major, in table order
    std::map<std::string, std::uint64_t> cards_dealt; // card id -> times presented
    std::map<std::string, std::uint64_t> arc_stages;  // "arc_id arc_step" -> times presented
    std::vector<std::string> never_dealt;             // content cards in content order
    std::uint64_t stuck_careers = 0;                  // careers stopped with no playable answer
    double seconds = 0.0;
};

SimResult simulate(const CardDatabase& db, const SimConfig& config);

std::string result_table(const CardDatabase& db, const SimResult& result);
nlohmann::json result_json(const CardDatabase& db, const SimResult& result);

}  // namespace veldar
