/*
 * Prepares the state a season starts from. create_manager resets the career and leaves it without
 * a club; sign_club or continue_at_current_club then sets the pillars and the season number and
 * calls begin_season. That clears what belongs to a single season, announces the new state and
 * enters chapter 0. The pillars must be set before begin_season, which sends them out but does not
 * change them.
 */
#include "rules/GameManager.h"

#include <algorithm>

#include "rules/GameManagerShared.h"

// Career and season start: a new coach, a signing, a renewal and the season
// reset that all three lead to.

namespace veldar {

using namespace rules_detail;

namespace {

constexpr std::string_view INTRO_CARD = "camp_press_intro";

std::string trim_name(std::string_view name) {
    // The cast matters where char is signed: the bytes of a letter such as Ş would be negative
    // there and be cut off as blanks.
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

void GameManager::create_manager(std::string_view first_name, std::string_view last_name,
                                 std::string_view chosen_tactic, std::string_view chosen_difficulty) {
    s_.manager_first_name = trim_name(first_name);
    s_.manager_last_name = trim_name(last_name);
    if (s_.manager_first_name.empty()) s_.manager_first_name = "Kaan";
    if (s_.manager_last_name.empty()) s_.manager_last_name = "Yücel";
    s_.tactic_id = std::string(chosen_tactic);
    tactic_index_ = db_.tactic_index(s_.tactic_id);
    difficulty_ = &db_.get_difficulty(chosen_difficulty);
    // Takes the id from the entry found, not the argument, so the stored id and the pointer agree.
    s_.difficulty_id = difficulty_->id;

    s_.career_reputation = 2;
    s_.career_seasons_completed = 0;
    s_.career_cards_played = 0;
    s_.career_story_log.clear();
    s_.season = 1;
    s_.current_club = nullptr;
    flow_.has_career = true;
    flow_.is_running = false;
    flow_.is_game_over = false;

    save_.save_manager_prefs(s_.manager_first_name, s_.manager_last_name, s_.tactic_id, s_.difficulty_id);
    finish_call();
}

void GameManager::sign_club(std::string_view club_id) {
    const Club& club = db_.get_club(club_id);
    s_.current_club = &club;
    save_.record_reign_start();
    const Tactic& t = tactic();
    // The tactic shifts the club's starting values, held to 24..80: 75 with a shift of +10 starts
    // at 80, not 85.
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        s_.pillars[i] = clamp(club.start_pillars[i] + t.pillar_mods[i], 24, 80);
    // Only finish_season adds a completed season, so signing after a dismissal in season 2 starts
    // season 2 again.
    s_.season = s_.career_seasons_completed + 1;
    append_story_log("KARİYER", club.primary, fill("%s ile sözleşme imzaladın (%s).", {club.name, t.name}));
    begin_season(true);
    finish_call();
}

void GameManager::continue_at_current_club() {
    // Without a club there is nothing to renew.
    if (!s_.current_club) return;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        // v + (54 - v) * 0.35, kept in whole numbers so halves round exactly.
        const std::int64_t v = s_.pillars[i];
        // Pulls each pillar about a third of the way towards 54: 90 becomes 77, 24 gives 34.5 and
        // rounds to 35, and 10 gives 25, which the lower limit lifts to 26.
        s_.pillars[i] = clamp(static_cast<int>(round_div(65 * v + 1890, 100)), 26, 82);
    }
    ++s_.season;
    const Club& club = *s_.current_club;
    append_story_log("YENİ SEZON", club.primary,
                     fill("%s ile Sezon %d için yeni sözleşme imzaladın.", {club.name, std::to_string(s_.season)}));
    begin_season(false);
    finish_call();
}

void GameManager::begin_season(bool is_new_club) {
    const int target = s_.current_club ? s_.current_club->target_rank : 9;
    s_.points = 0;
    // Starts two places below the target, within 4..14: target 1 starts 4th, target 13 starts
    // 14th.
    s_.league_pos = clamp(target + 2, 4, 14);
    s_.wins = s_.draws = s_.losses = 0;
    s_.league_matches_played = 0;
    s_.season_cards_played = 0;
    s_.win_streak = 0;
    s_.cup_alive = true;
    s_.cup_stage_reached = "Çeyrek Final";
    s_.cup_won_this_season = false;

    s_.active_statuses.clear();
    s_.queued_arc_cards.clear();
    s_.started_arcs_this_season.clear();
    // Cleared in place, because the number of marks must stay equal to the number of cards
    // indexed.
    std::fill(s_.used_cards_this_season.begin(), s_.used_cards_this_season.end(), 0);
    s_.crisis_rescue_used.fill(false);
    s_.peak_card_used.fill(false);
    s_.pending_special_card = nullptr;
    // On a renewal the introduction counts as already seen, so the lead and candidate passes skip
    // it. This has to follow the clearing of the used marks.
    if (!is_new_club)
        if (const Card* intro = find_indexed_card(INTRO_CARD)) mark_used(*intro);

    s_.in_matchday = false;
    // A dismissal leaves current_match in place, so a match cut short is dropped here.
    s_.current_match.reset();
    flow_.is_game_over = false;
    flow_.is_awaiting_season_choice = false;
    flow_.is_running = true;
    // The season opens on its first chapter's title card; set here so that
    // the events below already see that phase.
    flow_.is_awaiting_chapter_splash = true;

    if (!club_signed.empty()) club_signed.emit(get_hud_snapshot());
    if (!pillars_changed.empty()) pillars_changed.emit(s_.pillars, PillarSet{});
    emit_status_changed();
    // Comes last so that chapter_started follows the season events. No card is dealt until
    // proceed_after_chapter_splash.
    enter_chapter(0);
}

}  // namespace veldar
