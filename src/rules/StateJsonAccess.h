#pragma once
// What the state JSON (rules/StateJson.cpp) reaches inside GameManager: the
// state, the flow flags, the random source and the setters that keep the
// rules' indexes in step. The tests' and development scenes' access
// (dev/GameManagerAccess.h) builds on it; nothing else includes it.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "rules/GameManager.h"

namespace veldar {

struct StateJsonAccess {
    using Flow = GameManager::Flow;
    static GameState& state(GameManager& gm) noexcept { return gm.s_; }
    static Flow& flow(GameManager& gm) noexcept { return gm.flow_; }
    static const Flow& flow(const GameManager& gm) noexcept { return gm.flow_; }
    static Random& random(const GameManager& gm) noexcept { return gm.random_; }

    static void set_tactic(GameManager& gm, std::string tactic_id) {
        gm.s_.tactic_id = std::move(tactic_id);
        gm.tactic_index_ = gm.db_.tactic_index(gm.s_.tactic_id);
    }
    static void set_difficulty(GameManager& gm, const Difficulty& difficulty) {
        gm.difficulty_ = &difficulty;
        gm.s_.difficulty_id = difficulty.id;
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
    // The rules' own crisis or peak card with this id, or none.
    static const Card* special_card(const GameManager& gm, std::string_view id) {
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            if (gm.crisis_cards_[i].id == id) return &gm.crisis_cards_[i];
            if (gm.peak_cards_[i].id == id) return &gm.peak_cards_[i];
        }
        return nullptr;
    }
    // After a whole state has been put in: the phase it stands in counts as
    // announced, so the next call raises phase_changed only for a change.
    static void settle(GameManager& gm) { gm.announced_phase_ = gm.phase(); }
};

}  // namespace veldar
