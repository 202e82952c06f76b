#pragma once
// Write access to the rules' state, for the tests and the development scenes,
// which set up positions (a pillar near the floor, a match at 1 - 1)
// directly, and for the rules console's state JSON (its `set` and dump, which
// the tools and the game's --rules-setup share). Nothing else in src/ includes
// it: the screens and the flow reach the rules through GameManager itself.

#include <string>
#include <string_view>
#include <vector>

#include "rules/GameManager.h"

namespace veldar {

struct GameManagerAccess {
    static GameState& state(GameManager& gm) noexcept { return gm.s_; }

    // The flags the phase is read from, for the consoles' dump and `set`.
    using Flow = GameManager::Flow;
    static Flow& flow(GameManager& gm) noexcept { return gm.flow_; }
    static const Flow& flow(const GameManager& gm) noexcept { return gm.flow_; }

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
        gm.announced_phase_ = gm.phase();
    }

    static void set_tactic(GameManager& gm, std::string tactic_id) {
        gm.s_.tactic_id = std::move(tactic_id);
        gm.tactic_index_ = gm.db_.tactic_index(gm.s_.tactic_id);
    }
    // Makes `card` the current card, held in the state's own slot.
    static void set_current_card(GameManager& gm, Card card) {
        gm.db_.bind(card);
        gm.s_.generated_card = std::move(card);
        gm.s_.current_card = &gm.s_.generated_card;
    }
    // Makes an indexed content card current; false when the id names none.
    static bool set_current_card(GameManager& gm, std::string_view card_id) {
        const Card* card = gm.find_indexed_card(card_id);
        if (!card) return false;
        gm.s_.current_card = card;
        return true;
    }
    static void set_used_cards(GameManager& gm, const std::vector<std::string>& ids) {
        std::fill(gm.s_.used_cards_this_season.begin(), gm.s_.used_cards_this_season.end(), 0);
        for (const auto& id : ids)
            if (const Card* card = gm.find_indexed_card(id)) gm.mark_used(*card);
    }
    static std::vector<std::string> used_cards(const GameManager& gm) {
        std::vector<std::string> out;
        for (const Card& card : gm.db_.get_cards())
            if (gm.is_used(card)) out.push_back(card.id);
        return out;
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
