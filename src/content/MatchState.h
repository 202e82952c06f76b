#pragma once
// The running match: kept by the rules while a match is on, copied into the
// match events, read by the phase-card builder and shown by the scoreboard.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "content/Tables.h"

namespace veldar {

struct MatchState {
    RivalClub rival;
    int our_goals = 0;        // a won shoot-out adds one
    int rival_goals = 0;      // a lost shoot-out adds one
    int phase = 0;            // the phase to be played next: 0, 1, or 2 for penalties
    int minute = 24;          // the phase card's minute, 90 at full time, 120 in a shoot-out
    bool is_cup = false;
    bool is_derby = false;
    std::string cup_stage_label;  // "" for league matches
    std::string cup_code;         // the step that started it: "league_match", "derby_match", "cup_qf", "cup_sf", "cup_final"

    friend bool operator==(const MatchState&, const MatchState&) = default;
};

void to_json(nlohmann::json& json, const MatchState& match);
// Never throws; keys of the wrong type keep their defaults.
void from_json(const nlohmann::json& json, MatchState& match);

}  // namespace veldar
