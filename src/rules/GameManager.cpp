/*
 * Sets up a career's rules object, works out its phase from the flow flags, and builds the
 * summaries that screens read. The phase is computed on demand rather than stored; only the last
 * announced one is remembered, so that a change is signalled once. Driving calls such as
 * commit_choice end in finish_call, which announces the phase and then reports that the run is
 * whole.
 */
#include "rules/GameManager.h"

#include <algorithm>

#include "rules/GameManagerShared.h"

namespace veldar {

using namespace rules_detail;

// Each %s or %d takes the next piece as it stands, and %d does no number formatting. A placeholder
// without a piece vanishes, surplus pieces are ignored, and any other percent sign is copied.
std::string rules_detail::fill(std::string_view format, std::initializer_list<std::string_view> pieces) {
    std::string out;
    out.reserve(format.size() + 32);
    auto piece = pieces.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            if (piece != pieces.end()) out += *piece++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

GameManager::GameManager(const CardDatabase& db, SaveManager& save, SoundCues& sound, Random& random)
    : db_(db), save_(save), sound_(sound), random_(random) {
    // The tactic row and difficulty pointer are cached from the ids in the state, so code that
    // changes an id must refresh its cache too.
    tactic_index_ = db_.tactic_index(s_.tactic_id);
    difficulty_ = &db_.get_difficulty(s_.difficulty_id);
    index_all_cards();
    // These cards live in the manager because the state keeps plain pointers to them as the
    // pending special card.
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        crisis_cards_[i] = db_.build_crisis_rescue_card(PILLARS[i]);
        peak_cards_[i] = db_.build_peak_opportunity_card(PILLARS[i]);
    }
}

// A dismissal outranks everything; a chapter's title card outranks the season
// report, as proceed_after_chapter_splash only asks for a running career.
Phase GameManager::phase() const noexcept {
    if (flow_.is_game_over) return Phase::dismissed;
    if (!flow_.is_running) return flow_.has_career ? Phase::choosing_club : Phase::no_career;
    if (flow_.is_awaiting_chapter_splash) return Phase::chapter_splash;
    if (flow_.is_awaiting_season_choice) return Phase::season_report;
    return Phase::card;
}

void GameManager::announce_phase() {
    const Phase now = phase();
    if (now == announced_phase_) return;
    // Recorded before the signal, so a listener that leads back here does not announce the same
    // phase again.
    announced_phase_ = now;
    phase_changed.emit(now);
}

void GameManager::finish_call() {
    announce_phase();
    if (!run_changed.empty()) run_changed.emit();
}

std::string GameManager::get_manager_full_name() const {
    return fill("T.D. %s %s", {s_.manager_first_name, s_.manager_last_name});
}

ManagerProfile GameManager::get_manager_profile() const {
    return ManagerProfile{get_manager_full_name(), tactic(), s_.career_reputation};
}

HudSnapshot GameManager::get_hud_snapshot() const {
    HudSnapshot h;
    h.manager_name = get_manager_full_name();
    h.tactic_name = tactic().name;
    if (const Club* club = s_.current_club) {
        h.club_name = club->short_name;
        h.club_full_name = club->name;
        h.club_primary = club->primary;
    } else {
        h.club_name = h.club_full_name = CLUB_FALLBACK_NAME;
        h.club_primary = RGB_GOLD;
    }
    h.season = s_.season;
    h.chapter_idx = s_.chapter_idx;
    h.chapter_step = s_.chapter_step;
    // Held at 1 or more so that an empty schedule never shows a total of zero.
    h.chapter_total = std::max<int>(1, static_cast<int>(s_.chapter_schedule.size()));
    h.points = s_.points;
    h.league_pos = s_.league_pos;
    h.wins = s_.wins;
    h.draws = s_.draws;
    h.losses = s_.losses;
    return h;
}

double GameManager::get_danger_level() const {
    double level = 0.0;
    // The lowest pillar decides: 20 gives 0, 10 gives 0.5 and 0 gives 1.
    for (int v : s_.pillars.values)
        if (v <= DANGER_START) level = std::max(level, (DANGER_START - v) / static_cast<double>(DANGER_START));
    return std::clamp(level, 0.0, 1.0);
}

// Stamps the entry with the current season and chapter, so it must be called before either moves
// on.
void GameManager::append_story_log(std::string_view tag, Rgb col, std::string_view text) {
    s_.career_story_log.push_front(s_.season, db_.get_chapter(s_.chapter_idx).name, tag, col, text);
}

void GameManager::emit_status_changed() {
    // The list is built only when someone listens.
    if (!status_changed.empty()) status_changed.emit(s_.active_statuses.to_list());
}

}  // namespace veldar
