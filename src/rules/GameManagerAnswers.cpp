#include "rules/GameManager.h"

#include "rules/GameManagerShared.h"

// An answer: its effects on the pillars (tactic bonus, statuses, the damping
// of losses on a weak pillar and the floor), its status, diary line and
// follow-up, the rescue and peak cards it arms, and what is dealt next.

namespace veldar {

using namespace rules_detail;

// The floor: the first fall of a pillar to 6 or below in a season is held at 6
// and arms that pillar's rescue card.
int GameManager::apply_to_pillar(std::size_t pillar, int old_value, int delta) {
    int value = clamp(old_value + delta, PILLAR_MIN, PILLAR_MAX);
    if (value <= CRISIS_FLOOR && delta < 0 && !s_.crisis_rescue_used[pillar]) {
        value = CRISIS_FLOOR;
        s_.crisis_rescue_used[pillar] = true;
        if (!s_.pending_special_card) s_.pending_special_card = &crisis_cards_[pillar];
    }
    s_.pillars[pillar] = value;
    return value - old_value;
}

// An answer's change `d` of a pillar standing at `old_value` (d not 0, the
// tactic bonus included): scaled by the difficulty, then the status
// modifiers, then the damping of a loss on a weak pillar.
int GameManager::answer_change(std::size_t pillar, int d, int old_value) const noexcept {
    d = difficulty_->scale_answer(pillar, d);
    const ActiveStatuses& statuses = s_.active_statuses;
    if (pillar == static_cast<std::size_t>(Pillar::squad) && d < 0 && statuses.contains("sakatlik_krizi")) d -= 1;
    if (pillar == static_cast<std::size_t>(Pillar::board) && d < 0 && statuses.contains("medya_baskisi")) d -= 1;
    if (pillar == static_cast<std::size_t>(Pillar::fans) && d > 0 && statuses.contains("galibiyet_serisi")) d += 2;
    if (old_value <= WEAK_PILLAR && d < 0) {
        d = static_cast<int>(round_div(static_cast<std::int64_t>(d) * 7, 10));
        if (d == 0) d = -1;
    }
    return d;
}

PillarSet GameManager::preview_answer(Side side) const noexcept {
    PillarSet after = s_.pillars;
    if (!s_.current_card) return after;
    const CardChoice& choice = side == Side::left ? s_.current_card->left : s_.current_card->right;
    const PillarSet deltas = choice.deltas_for(tactic_index_);
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        if (deltas[i] == 0) continue;
        const int d = answer_change(i, deltas[i], s_.pillars[i]);
        int value = clamp(s_.pillars[i] + d, PILLAR_MIN, PILLAR_MAX);
        if (value <= CRISIS_FLOOR && d < 0 && !s_.crisis_rescue_used[i]) value = CRISIS_FLOOR;
        after[i] = value;
    }
    return after;
}

void GameManager::commit_choice(Side side) {
    if (phase() != Phase::card || !s_.current_card) return;
    const Card& card = *s_.current_card;
    const CardChoice* choice = side == Side::left ? &card.left : &card.right;
    if (choice->empty()) return;
    const bool is_special = card.is_special();

    ++s_.season_cards_played;
    ++s_.career_cards_played;
    save_.record_card_played(card.character);

    const PillarSet deltas = choice->deltas_for(tactic_index_);
    PillarSet applied;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        if (deltas[i] == 0) continue;
        const int old_value = s_.pillars[i];
        applied[i] = apply_to_pillar(i, old_value, answer_change(i, deltas[i], old_value));
    }

    if (choice->add_status) {
        s_.active_statuses.set(choice->add_status->id, choice->add_status->turns);
        sound_.play_sfx("badge", -5.0, 1.05);
    }
    if (choice->log) append_story_log(db_.story_arcs().diary_tag(card), db_.story_arcs().diary_color(card), *choice->log);
    if (choice->queue_card)
        s_.queued_arc_cards.push(choice->queue_card->id, choice->queue_card->delay, choice->queue_card->target_chapter);

    bool match_continues = false;
    if (s_.in_matchday && card.is_matchday) {
        const MatchOutcome outcome = resolve_matchday_choice(*choice);
        match_continues = outcome.continue_match;
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            const int e = difficulty_->scale_match(i, outcome.extra_deltas[i]);
            if (e != 0) applied[i] += apply_to_pillar(i, s_.pillars[i], e);
        }
        if (!match_continues) ++s_.chapter_step;
    } else {
        tick_statuses_and_arc_delays();
        if (!is_special) ++s_.chapter_step;
    }

    if (!match_continues && !s_.pending_special_card) {
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            if (s_.pillars[i] >= PEAK_TRIGGER && !s_.peak_card_used[i]) {
                s_.peak_card_used[i] = true;
                s_.pending_special_card = &peak_cards_[i];
                break;
            }
        }
    }

    if (!pillars_changed.empty()) pillars_changed.emit(s_.pillars, applied);
    emit_status_changed();

    if (s_.career_cards_played >= LEGEND_ANSWERS) try_unlock_trophy("tribun_efsanesi");

    if (const std::string ending = check_game_over(); !ending.empty()) {
        trigger_game_over(ending);
        finish_call();
        return;
    }
    if (match_continues) present_matchday_phase_card();
    else present_next_step();
    finish_call();
}

}  // namespace veldar
