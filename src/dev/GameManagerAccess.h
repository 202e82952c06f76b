#pragma once
// Write access to the rules' state, for the tests and the development scenes,
// which set up positions (a pillar near the floor, a match at 1 - 1)
// directly. Nothing else in src/ includes it: the screens and the flow reach
// the rules through GameManager itself. It builds on the state JSON's access
// (rules/StateJsonAccess.h).

#include <string>
#include <string_view>
#include <vector>

#include "rules/GameManager.h"
#include "rules/StateJsonAccess.h"

namespace veldar {

// The state JSON's access (state, flow, the setters of the tactic, the
// current card and the used cards) and what only tests and scenes need.
struct GameManagerAccess : StateJsonAccess {
    // Puts the career in `phase` as the rules themselves would leave it,
    // without raising phase_changed. A match is set up apart (in_matchday,
    // current_match).
    static void set_phase(GameManager& gm, Phase phase) {
        Flow& f = gm.flow_;
        f.has_career = phase != Phase::no_career;
        f.is_running = phase == Phase::chapter_splash || phase == Phase::card || phase == Phase::season_report;
        f.is_game_over = phase == Phase::dismissed;
        f.is_awaiting_chapter_splash = phase == Phase::chapter_splash;
        f.is_awaiting_season_choice = phase == Phase::season_report;
        settle(gm);
    }

    static std::vector<StepType> schedule_of(const GameManager& gm, int chapter_idx) {
        std::vector<StepType> out;
        gm.build_chapter_schedule(chapter_idx, out);
        return out;
    }
    // Runs the dispatcher as an answer would at its end.
    static void present_next_step(GameManager& gm) { gm.present_next_step(); }
    static void recalculate_league_pos(GameManager& gm) { gm.recalculate_league_pos(); }
};

}  // namespace veldar
