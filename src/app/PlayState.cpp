/*
 * Gathers one flat JSON object from the rules, the scene tree and the media services, built afresh
 * on each call with nothing kept between calls.
 */
#include "app/PlayState.h"

#include "app/Game.h"
#include "ui/widgets/SwipeCard.h"

namespace veldar {

namespace {

nlohmann::json pillar_list(const PillarSet& p) {
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) out.push_back(p[i]);
    return out;
}

}  // namespace

nlohmann::json play_state(GameSession& game) {
    GameManager& rules = game.rules();
    const HudSnapshot hud = rules.get_hud_snapshot();
    nlohmann::json out = {
        {"phase", std::string(phase_name(rules.phase()))},
        {"season", hud.season},
        {"chapter", hud.chapter_idx},
        {"season_cards", rules.season_cards_played()},
        {"pillars", pillar_list(rules.pillars())},
    };
    const auto* card = game.tree().root().find_as<SwipeCard>("SwipeCard");
    // The null test comes first, so a tree in which the search finds no card widget gives false
    // instead of a crash.
    out["card_ready"] = card && card->is_visible_in_tree() && card->is_interactable;
    // Outside the card phase "left" and "right" are absent, not zero, so a reader must test for
    // the keys before using them.
    if (const Card* c = rules.current_card(); c && rules.phase() == Phase::card) {
        const std::string_view tactic(rules.tactic_id());
        out["left"] = pillar_list(c->left.deltas_for(tactic));
        out["right"] = pillar_list(c->right.deltas_for(tactic));
    }
    AudioManager& audio = game.media().audio;
    out["sfx"] = audio.is_sfx_enabled();
    out["music"] = audio.is_music_enabled();
    out["music_playing"] = audio.is_music_playing();
    out["version"] = game.media().updates.get_display_version();
    return out;
}

}  // namespace veldar
