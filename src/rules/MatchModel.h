#pragma once
// The match model: how one answer to a match phase card plays out. It is a pure
// function of the match so far, the club's form and one draw of chance, with
// every number it uses in one MatchModelCoefficients record, so that it can be
// read, tuned and tested without the rest of the rules. GameManager feeds it,
// plays the sound cue, announces the line and books the result.
//
// A match is two phase cards (0 early, 1 late) and, for a cup tie level after
// 90 minutes, a third (2, the shoot-out). Each answer draws exactly one real in
// [0, 1), the roll.

#include <array>
#include <span>
#include <string_view>

#include "content/PillarSet.h"
#include "rules/RulesRecords.h"

namespace veldar {

// Strength a status adds to our side while it is in force.
struct StatusStrength {
    std::string_view id;
    double bonus;
};

struct MatchModelCoefficients {
    // Our strength: the club's base_strength (default_strength without a
    // club), plus squad_weight and fans_weight per point those pillars stand
    // above pillar_centre (minus below it), plus the bonus of each status in
    // force.
    double default_strength = 62.0;
    double pillar_centre = 50.0;
    double squad_weight = 0.42;
    double fans_weight = 0.22;
    std::array<StatusStrength, 5> status_strength = {{{"galibiyet_serisi", 7.0},
                                                      {"altin_nesil", 5.0},
                                                      {"derbi_atesi", 6.0},
                                                      {"kamp_formu", 5.0},
                                                      {"sakatlik_krizi", -7.0}}};
    // The rival's strength is its table value; a cup final rival plays above it.
    double final_rival_boost = 4.0;

    // Chance that we score in a phase: attack_base, plus attack_per_strength
    // for each point we are stronger than the rival, plus the tactic's
    // attack_bonus, held to attack_min..attack_max.
    double attack_base = 0.49;
    double attack_per_strength = 0.009;
    double attack_min = 0.26;
    double attack_max = 0.78;
    // Chance that they score: defence_base, minus defence_per_strength for
    // each point we are stronger, minus the tactic's defense_bonus, held to
    // defence_min..defence_max. A roll below the scoring chance is our goal, a
    // roll above 1 - the conceding chance theirs; between them nobody scores.
    double defence_base = 0.19;
    double defence_per_strength = 0.004;
    double defence_min = 0.08;
    double defence_max = 0.35;

    // Early phase: pressing high (the "attack" answer) adds this much to both
    // chances, ours and theirs.
    double press_gain = 0.09;
    double press_exposure = 0.06;
    // Late phase, not ahead: going all out (the "clutch_left" answer) adds
    // these; ahead, it only defends the lead. The steady answer scores at
    // steady_factor of the scoring chance.
    double all_out_gain = 0.06;
    double all_out_exposure = 0.07;
    double steady_factor = 0.88;

    // Shoot-out: won with penalty_base plus penalty_per_squad per squad point
    // above pillar_centre, held to penalty_min..penalty_max; a youth coach who
    // places his kicks (the "pen_finesse" answer) adds youth_finesse_bonus.
    double penalty_base = 0.58;
    double penalty_per_squad = 0.005;
    double penalty_min = 0.4;
    double penalty_max = 0.8;
    double youth_finesse_bonus = 0.1;

    // Extra changes of the pillars booked with a result, on top of the answer's.
    PillarSet league_win = PillarSet::of(5, 4, 4, 4);
    PillarSet derby_win = PillarSet::of(7, 4, 6, 6);
    PillarSet cup_win = PillarSet::of(8, 6, 7, 7);
    PillarSet cup_final_win = PillarSet::of(12, 10, 7, 10);
    PillarSet draw = PillarSet::of(0, 2, 0, 0);
    PillarSet league_loss = PillarSet::of(-4, 0, -4, -4);
    PillarSet derby_loss = PillarSet::of(-6, 0, -5, -5);
    PillarSet cup_loss = PillarSet::of(-6, 0, -5, -6);
};

inline constexpr MatchModelCoefficients MATCH_MODEL{};

// What the model reads for one answer.
struct MatchPhaseInput {
    int phase = 0;                // the answered card's match phase: 0, 1, or 2 for the shoot-out
    std::string_view answer;      // the answer's tactic code ("attack", "clutch_left", "pen_finesse", ...)
    double club_strength = 62.0;  // the club's base_strength
    bool has_club = true;         // without a club, default_strength stands in
    PillarSet pillars;
    std::span<const StatusEntry> statuses;
    double rival_strength = 62.0;
    bool is_final = false;        // the cup final
    bool is_cup = false;
    double attack_bonus = 0.0;    // the tactic's
    double defense_bonus = 0.0;
    bool youth_tactic = false;    // the coach plays the "youth" tactic
    int our_goals = 0;
    int rival_goals = 0;
};

enum class MatchCue : std::uint8_t { none, cheer, danger };

struct MatchPhaseOutcome {
    Scorer scorer = Scorer::none;    // who is announced as scoring
    std::string_view line;           // the event line
    MatchCue cue = MatchCue::none;   // played before the line
    int our_goals = 0;               // the score after the phase, a shoot-out's kick included
    int rival_goals = 0;
    bool continues = false;          // another phase card follows
    bool to_penalties = false;       // a level cup tie after 90 minutes: the shoot-out follows
    MatchResult result = MatchResult::draw;  // when the match does not continue
    bool via_penalties = false;
};

// Our side's strength for the match model.
double our_match_strength(const MatchModelCoefficients& k, const MatchPhaseInput& in) noexcept;
// The chances that we and they score in a phase, before the answer's own changes.
struct ScoringChances {
    double attack = 0.0;
    double defence = 0.0;
};
ScoringChances scoring_chances(const MatchModelCoefficients& k, const MatchPhaseInput& in) noexcept;

// One answer to a match phase card, with its roll in [0, 1).
MatchPhaseOutcome resolve_match_phase(const MatchModelCoefficients& k, const MatchPhaseInput& in, double roll) noexcept;

// The extra pillar changes booked with a result.
PillarSet match_extra_changes(const MatchModelCoefficients& k, MatchResult result, bool is_cup, bool is_final,
                              bool is_derby) noexcept;

}  // namespace veldar
