/*
 * Closes a season or a reign and hands out trophies. finish_season judges the league position and
 * the cup, adjusts reputation, saves the run and sends the report; season_report builds the same
 * report again while that phase lasts. On the other path, check_game_over names an ending when a
 * pillar is empty, and trigger_game_over stops the run, saves it and sends a summary. Both paths
 * settle reputation before anything is reported.
 */
#include "rules/GameManager.h"

#include <algorithm>

#include "rules/GameManagerShared.h"

// The season end and its report, the dismissal and its ending, and the
// trophies.

namespace veldar {

using namespace rules_detail;

void GameManager::finish_season() {
    flow_.is_awaiting_season_choice = true;
    ++s_.career_seasons_completed;
    try_unlock_trophy("sezon_1");

    const Club* club = s_.current_club;
    const int target = club ? club->target_rank : 8;
    const bool met_target = s_.league_pos <= target || s_.cup_won_this_season;
    const bool champion = s_.league_pos <= 2;
    if (champion) {
        save_.record_league_won();
        try_unlock_trophy("sampiyonluk");
        append_story_log("ŞAMPİYONLUK", RGB_GOLD_BRIGHT,
                         fill("Sezon %d'i zirvede bitirip Süper Lig Şampiyonu oldun!", {std::to_string(s_.season)}));
    }
    // With a target of 8, finishing 9th to 13th changes nothing and 14th or lower costs a point. A
    // cup win counts as success whatever the league position.
    if (met_target) ++s_.career_reputation;
    else if (s_.league_pos > target + 5) --s_.career_reputation;
    s_.career_reputation = clamp(s_.career_reputation, 1, 5);

    // The trophy asks for balance: one pillar below 35 or above 90 is enough to miss it.
    if (std::all_of(s_.pillars.values.begin(), s_.pillars.values.end(), [](int v) { return v >= 35 && v <= 90; }))
        try_unlock_trophy("ekonomi_deha");

    save_.record_run_end(s_.career_cards_played, s_.season, s_.points, "");

    sound_.play_trophy();
    if (!season_summary_ready.empty()) season_summary_ready.emit(build_season_report());
}

// Everything in the report stands still from the season end until the next
// season reset, so it reads the same whenever it is built in between.
SeasonReport GameManager::build_season_report() const {
    const Club* club = s_.current_club;
    const int target = club ? club->target_rank : 8;
    // Has to match the test in finish_season, or the report would disagree with the reputation
    // change.
    const bool met_target = s_.league_pos <= target || s_.cup_won_this_season;
    SeasonReport report;
    report.season = s_.season;
    report.club_name = club ? club->name : std::string(CLUB_FALLBACK_NAME);
    report.manager_name = get_manager_full_name();
    report.tactic_name = tactic().name;
    report.league_pos = s_.league_pos;
    report.target_text = club ? club->target_text : std::string();
    report.met_target = met_target;
    report.is_league_champ = s_.league_pos <= 2;
    report.cup_result = s_.cup_stage_reached;
    report.cup_won = s_.cup_won_this_season;
    report.points = s_.points;
    report.wins = s_.wins;
    report.draws = s_.draws;
    report.losses = s_.losses;
    report.reputation = s_.career_reputation;
    // Missing the target still leaves an offer open while the board pillar is at 30 or more.
    report.board_offers_renewal = met_target || s_.pillars[Pillar::board] >= 30;
    return report;
}

std::optional<SeasonReport> GameManager::season_report() const {
    if (phase() != Phase::season_report) return std::nullopt;
    return build_season_report();
}

// Returns the pillar's name plus "_low", or an empty text when all are above zero. If several are
// empty, the first in PILLARS order decides the ending.
std::string GameManager::check_game_over() const {
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (s_.pillars[i] <= 0) return std::string(PILLARS[i]) + "_low";
    return {};
}

void GameManager::trigger_game_over(const std::string& ending_id) {
    flow_.is_game_over = true;
    flow_.is_running = false;
    s_.in_matchday = false;
    // Reputation never falls below 1, so a dismissal at 1 costs nothing.
    s_.career_reputation = clamp(s_.career_reputation - 1, 1, 5);
    sound_.play_gameover();
    sound_.duck_music(true);
    const bool is_new = save_.record_run_end(s_.career_cards_played, s_.season, s_.points, ending_id);
    const Ending& ending = db_.get_ending(ending_id);
    const Club* club = s_.current_club;
    append_story_log("AYRILIK", RGB_FAREWELL,
                     fill("%s kulübünden ayrıldın (%s).",
                          {club ? std::string_view(club->short_name) : std::string_view("Kulüp"), ending.subtitle}));
    if (game_over.empty()) return;
    RunSummary summary;
    summary.club_name = club ? club->short_name : std::string(CLUB_FALLBACK_NAME);
    summary.season = s_.season;
    summary.chapter_name = db_.get_chapter(s_.chapter_idx).name;
    summary.cards_played = s_.season_cards_played;
    summary.wins = s_.wins;
    summary.league_pos = s_.league_pos;
    // Read after record_run_end, so the count reflects this run's ending as saved.
    summary.endings_found = static_cast<int>(save_.data().unlocked_endings.size());
    game_over.emit(ending, std::move(summary), is_new);
}

// Does nothing when the save refuses the unlock, so callers can ask at every qualifying event
// without checking first. An id the database does not know gives neither sound nor event.
void GameManager::try_unlock_trophy(std::string_view trophy_id) {
    if (!save_.unlock_trophy(std::string(trophy_id))) return;
    if (const Trophy* trophy = db_.find_trophy(trophy_id)) {
        sound_.play_trophy();
        if (!trophy_unlocked.empty()) trophy_unlocked.emit(*trophy);
    }
}

}  // namespace veldar
