/*
 * Runs a coach's career as a loop of cards and answers, season by season. Signing or renewing with
 * a club resets the season and enters chapter 0; each chapter lays out a schedule of story and
 * match steps and waits for its splash to be dismissed before the first card. From then on
 * commit_choice drives everything: it applies an answer to the pillars, moves the match or the
 * step on, checks for dismissal and presents the next card. All of it works on the one state s_,
 * and results leave through events, the save and sound cues. Chance comes from the shared random
 * source alone, so the order of draws is part of the behaviour.
 */
#include "services/GameManager.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace veldar {

namespace {

constexpr std::string_view CLUB_FALLBACK_NAME = "KULÜBÜMÜZ";
// Marked as used when a coach renews, so only a season at a newly signed club can deal it from the
// pool.
constexpr std::string_view INTRO_CARD = "camp_press_intro";
// Chapters count from 0; once the schedule of this one runs out, present_next_step ends the season
// instead of entering another chapter.
constexpr int LAST_CHAPTER = 4;

// Whole-number division rounded to the nearest, halves away from zero.
constexpr std::int64_t round_div(std::int64_t num, std::int64_t den) {
    // Moves the sign into the numerator, so the rounding below has to look at one sign only.
    if (den < 0) num = -num, den = -den;
    // Doubling lets half the divisor be added without a fraction. 5 / 2 gives (10 + 2) / 4 = 3,
    // and -5 / 2 gives -((10 + 2) / 4) = -3.
    const std::int64_t twice = 2 * num;
    return twice >= 0 ? (twice + den) / (2 * den) : -((-twice + den) / (2 * den));
}

constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Fills %s and %d placeholders in order with already formatted pieces.
std::string fill(std::string_view format, std::initializer_list<std::string_view> pieces) {
    // A placeholder with no piece left is dropped and surplus pieces are ignored. Inserted pieces
    // are not scanned again, so a percent sign inside a name stays as it is.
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

// Cuts blanks and control characters from both ends and leaves inner spaces. The cast to unsigned
// matters: the bytes of a UTF-8 letter such as Ş or Ü lie above 127 and would count as negative,
// and so as blank, where char is signed.
std::string trim_name(std::string_view name) {
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    return std::string(name);
}

// Strength bonuses of the statuses the match model reads.
struct StatusStrength {
    std::string_view id;
    double bonus;
};
// The bonuses add up in resolve_matchday_choice: a winning run during an injury crisis comes to 7
// - 7 = 0. The ids must match those used for active_statuses, or the bonus silently never applies.
constexpr std::array<StatusStrength, 5> STATUS_STRENGTH = {{{"galibiyet_serisi", 7.0},
                                                            {"altin_nesil", 5.0},
                                                            {"derbi_atesi", 6.0},
                                                            {"kamp_formu", 5.0},
                                                            {"sakatlik_krizi", -7.0}}};

constexpr std::array<StepType, 5> FIVE_STORIES = {StepType::story, StepType::story, StepType::story,
                                                 StepType::story, StepType::story};
constexpr std::array<StepType, 8> FIRST_HALF = {StepType::story, StepType::league_match, StepType::story,
                                                StepType::story, StepType::cup_qf,       StepType::story,
                                                StepType::league_match, StepType::story};
// Holds both the semi-final and the final because it is chosen before either is played. When the
// semi-final is lost, present_next_step turns the final into a story step.
constexpr std::array<StepType, 8> SECOND_HALF_IN_CUP = {StepType::story,  StepType::league_match,
                                                        StepType::story,  StepType::cup_sf,
                                                        StepType::story,  StepType::derby_match,
                                                        StepType::story,  StepType::cup_final};
constexpr std::array<StepType, 7> SECOND_HALF_OUT_OF_CUP = {StepType::story, StepType::league_match,
                                                            StepType::story, StepType::story,
                                                            StepType::derby_match, StepType::story,
                                                            StepType::story};
constexpr std::array<StepType, 3> SEASON_END = {StepType::story, StepType::story, StepType::story};

}  // namespace

// The special cards are built here, one per pillar in PILLARS order, and live in the manager
// itself. pending_special_card and current_card point into these arrays, so an entry must not be
// replaced while it waits or is shown.
GameManager::GameManager(const CardDatabase& db, SaveManager& save, SoundCues& sound, Random& random)
    : db_(db), save_(save), sound_(sound), random_(random) {
    tactic_index_ = db_.tactic_index(s_.tactic_id);
    index_all_cards();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        crisis_cards_[i] = db_.build_crisis_rescue_card(PILLARS[i]);
        peak_cards_[i] = db_.build_peak_opportunity_card(PILLARS[i]);
    }
}

// ---------------------------------------------------------------------------
// Career and season start

void GameManager::create_manager(std::string_view first_name, std::string_view last_name,
                                 std::string_view chosen_tactic) {
    // Resets the career but not the season's own counters or the pillars; sign_club and
    // begin_season set those. Trimming comes before the test for an empty name, so a name made of
    // spaces also gets the default.
    s_.manager_first_name = trim_name(first_name);
    s_.manager_last_name = trim_name(last_name);
    if (s_.manager_first_name.empty()) s_.manager_first_name = "Kaan";
    if (s_.manager_last_name.empty()) s_.manager_last_name = "Yücel";
    s_.tactic_id = std::string(chosen_tactic);
    // The index is a cached lookup of tactic_id and picks the deltas in commit_choice, so the two
    // must change together.
    tactic_index_ = db_.tactic_index(s_.tactic_id);

    s_.career_reputation = 2;
    s_.career_seasons_completed = 0;
    s_.career_cards_played = 0;
    s_.career_story_log.clear();
    s_.season = 1;
    s_.current_club = nullptr;
    // Until a club is signed, both commit_choice and proceed_after_chapter_splash refuse to act.
    s_.is_running = false;
    s_.is_game_over = false;

    save_.save_manager_prefs(s_.manager_first_name, s_.manager_last_name, s_.tactic_id);
}

std::string GameManager::get_manager_full_name() const {
    return fill("T.D. %s %s", {s_.manager_first_name, s_.manager_last_name});
}

ManagerProfile GameManager::get_manager_profile() const {
    return ManagerProfile{get_manager_full_name(), tactic(), s_.career_reputation};
}

// Starts a reign: the club's own pillar values shifted by the tactic's modifiers, held to 24..80,
// so no pillar begins close to its floor or its peak.
void GameManager::sign_club(std::string_view club_id) {
    const Club& club = db_.get_club(club_id);
    s_.current_club = &club;
    save_.record_reign_start();
    const Tactic& t = tactic();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        s_.pillars[i] = clamp(club.start_pillars[i] + t.pillar_mods[i], 24, 80);
    // Only finish_season raises the completed count. A coach dismissed in season 3 has completed
    // 2, so the next club starts at season 3 again.
    s_.season = s_.career_seasons_completed + 1;
    append_story_log("KARİYER", club.primary, fill("%s ile sözleşme imzaladın (%s).", {club.name, t.name}));
    begin_season(true);
}

void GameManager::continue_at_current_club() {
    // Without a club there is nothing to renew.
    if (!s_.current_club) return;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        // v + (54 - v) * 0.35, kept in whole numbers so halves round exactly.
        const std::int64_t v = s_.pillars[i];
        // Pulls each pillar about a third of the way to 54: 80 gives 7090 / 100, so 71; 20 gives
        // 3190 / 100, so 32; 54 stays. An exact half goes up: 24 gives 34.5, so 35.
        s_.pillars[i] = clamp(static_cast<int>(round_div(65 * v + 1890, 100)), 26, 82);
    }
    // Raised before the diary entry and begin_season, since both the entry and the chapter_started
    // event carry the season number.
    ++s_.season;
    const Club& club = *s_.current_club;
    append_story_log("YENİ SEZON", club.primary,
                     fill("%s ile Sezon %d için yeni sözleşme imzaladın.", {club.name, std::to_string(s_.season)}));
    begin_season(false);
}

// Clears whatever belongs to one season and leaves career values, the pillars and the diary alone.
// Callers must have set the club, the pillars and the season number first, because the events at
// the end send them out.
void GameManager::begin_season(bool is_new_club) {
    const int target = s_.current_club ? s_.current_club->target_rank : 9;
    s_.points = 0;
    // The table opens two places below the club's target, held to 4..14: target 6 starts at 8,
    // target 1 at 4. It stays there until the first league match is counted.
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
    std::fill(s_.used_cards_this_season.begin(), s_.used_cards_this_season.end(), 0);
    // Each pillar gets one rescue and one peak card per season; clearing these flags makes them
    // available again.
    s_.crisis_rescue_used.fill(false);
    s_.peak_card_used.fill(false);
    // A special card left over from the season before would otherwise come ahead of the first
    // scheduled step.
    s_.pending_special_card = nullptr;
    if (!is_new_club)
        if (const Card* intro = find_indexed_card(INTRO_CARD)) mark_used(*intro);

    s_.in_matchday = false;
    s_.current_match.reset();
    s_.is_game_over = false;
    s_.is_awaiting_season_choice = false;
    // Set before the events and enter_chapter, because proceed_after_chapter_splash refuses a
    // season that isn't running.
    s_.is_running = true;

    if (!club_signed.empty()) club_signed.emit(get_hud_snapshot());
    // The second argument is the change per pillar; a fresh season reports none, whereas
    // commit_choice passes what an answer really moved.
    if (!pillars_changed.empty()) pillars_changed.emit(s_.pillars, PillarSet{});
    emit_status_changed();
    enter_chapter(0);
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
        h.club_primary = COL_GOLD;
    }
    h.season = s_.season;
    h.chapter_idx = s_.chapter_idx;
    h.chapter_step = s_.chapter_step;
    // Held to at least 1, so progress through the chapter can be divided by it even before a
    // schedule exists.
    h.chapter_total = std::max<int>(1, static_cast<int>(s_.chapter_schedule.size()));
    h.points = s_.points;
    h.league_pos = s_.league_pos;
    h.wins = s_.wins;
    h.draws = s_.draws;
    h.losses = s_.losses;
    return h;
}

// ---------------------------------------------------------------------------
// Chapters and dealing

void GameManager::index_all_cards() {
    // Builds two views over the database's card array: by id for every card, and by chapter for
    // the cards that may be drawn. Both keep pointers into that array, so it must stay in place
    // while they are in use.
    all_cards_by_id_.clear();
    cards_by_chapter_.clear();
    for (const auto& chapter : db_.CHAPTERS()) cards_by_chapter_.push_back({chapter.id, {}});
    const auto& cards = db_.get_cards();
    // A card's distance from this first element is its slot in used_cards_this_season, which is
    // why the flags have exactly one entry per card.
    first_card_ = cards.empty() ? nullptr : cards.data();
    s_.used_cards_this_season.assign(cards.size(), 0);
    for (const Card& card : cards) {
        // When two cards share an id, the later one takes the id here, while each still enters its
        // own chapter's pool.
        all_cards_by_id_[card.id] = &card;
        // Such a card can be found by its id but is in no pool, so chance never deals it; an entry
        // in the arc queue can.
        if (card.story_only) continue;
        const std::string_view chapter = card.pool_chapter();
        auto pool = std::find_if(cards_by_chapter_.begin(), cards_by_chapter_.end(),
                                 [&](const auto& p) { return p.first == chapter; });
        // A chapter id that CHAPTERS() doesn't list gets a pool of its own rather than losing the
        // card.
        if (pool == cards_by_chapter_.end())
            pool = cards_by_chapter_.insert(cards_by_chapter_.end(), {std::string(chapter), {}});
        pool->second.push_back(&card);
    }
}

const Card* GameManager::find_indexed_card(std::string_view card_id) const noexcept {
    const auto it = all_cards_by_id_.find(card_id);
    return it == all_cards_by_id_.end() ? nullptr : it->second;
}

// Returns a view of the stored pool, not a copy; it is valid only until index_all_cards runs
// again. A chapter without a pool gives an empty span.
std::span<const Card* const> GameManager::chapter_pool(int chapter_index) const noexcept {
    const std::string_view id = db_.get_chapter(chapter_index).id;
    for (const auto& [chapter, pool] : cards_by_chapter_)
        if (chapter == id) return pool;
    return {};
}

std::string_view GameManager::current_chapter_id() const noexcept { return db_.get_chapter(s_.chapter_idx).id; }

void GameManager::mark_used(const Card& card) {
    const auto& cards = db_.get_cards();
    // Rescue, peak and generated match cards live outside the database's array, so they fail the
    // range test and are never flagged. Without the test the subtraction would yield a meaningless
    // slot.
    if (first_card_ && &card >= first_card_ && &card < first_card_ + cards.size())
        s_.used_cards_this_season[static_cast<std::size_t>(&card - first_card_)] = 1;
}

bool GameManager::is_used(const Card& card) const noexcept {
    const auto& cards = db_.get_cards();
    return first_card_ && &card >= first_card_ && &card < first_card_ + cards.size() &&
           s_.used_cards_this_season[static_cast<std::size_t>(&card - first_card_)];
}

bool GameManager::is_card_used_this_season(std::string_view card_id) const noexcept {
    const Card* card = find_indexed_card(card_id);
    return card && is_used(*card);
}

bool GameManager::arc_started(std::string_view arc_id) const noexcept {
    return std::find(s_.started_arcs_this_season.begin(), s_.started_arcs_this_season.end(), arc_id) !=
           s_.started_arcs_this_season.end();
}

// Lays out the chapter but deals nothing: the splash flag blocks commit_choice until
// proceed_after_chapter_splash clears it and presents the first step.
void GameManager::enter_chapter(int idx) {
    s_.chapter_idx = idx;
    s_.chapter_step = 0;
    build_chapter_schedule(idx, s_.chapter_schedule);
    s_.is_awaiting_chapter_splash = true;
    if (!chapter_started.empty()) chapter_started.emit(idx, db_.get_chapter(idx), s_.season);
}

void GameManager::build_chapter_schedule(int idx, std::vector<StepType>& out) const {
    auto take = [&out](const auto& steps) { out.assign(steps.begin(), steps.end()); };
    switch (idx) {
        case 0: take(FIVE_STORIES); break;
        case 1: take(FIRST_HALF); break;
        case 2: take(FIVE_STORIES); break;
        // Decided by the cup's standing on entry, so the quarter-final in chapter 1 settles
        // whether this half has 8 steps with cup matches or 7 without.
        case 3: s_.cup_alive ? take(SECOND_HALF_IN_CUP) : take(SECOND_HALF_OUT_OF_CUP); break;
        case 4: take(SEASON_END); break;
        default: out.assign(1, StepType::story); break;
    }
}

void GameManager::proceed_after_chapter_splash() {
    // Also refused without a running season: a new coach has no chapter to open.
    if (!s_.is_awaiting_chapter_splash || s_.is_game_over || !s_.is_running) return;
    // Cleared before the step is presented, so a second call for the same splash does nothing and
    // can't deal another card.
    s_.is_awaiting_chapter_splash = false;
    present_next_step();
}

void GameManager::present_card(const Card& card) {
    // Set before the event, so a listener that reads the state or answers at once finds this card
    // as the current one.
    s_.current_card = &card;
    card_presented.emit(card);
}

void GameManager::present_next_step() {
    // A waiting special card goes ahead of the schedule and doesn't use up a step: commit_choice
    // leaves chapter_step alone for it, so the step that was due follows.
    if (const Card* special = s_.pending_special_card) {
        // The slot is emptied before the card is shown, so the answer to this card can arm the
        // next special one.
        s_.pending_special_card = nullptr;
        present_card(*special);
        return;
    }
    auto& schedule = s_.chapter_schedule;
    // Hands out a pointer into the stored schedule, so the change of a cup final below is kept in
    // the state. It is null when the step lies outside the schedule.
    const auto step_at = [&]() -> StepType* {
        if (s_.chapter_step < 0 || static_cast<std::size_t>(s_.chapter_step) >= schedule.size()) return nullptr;
        return &schedule[static_cast<std::size_t>(s_.chapter_step)];
    };
    if (StepType* step = step_at(); step && *step == StepType::cup_final && !s_.cup_alive) *step = StepType::story;

    StepType* step = step_at();
    // Past the end the chapter is over. The new chapter waits for its splash, so no card follows
    // here.
    if (!step && s_.chapter_step >= 0) {
        if (s_.chapter_idx < LAST_CHAPTER) enter_chapter(s_.chapter_idx + 1);
        else finish_season();
        return;
    }
    switch (step ? *step : StepType::story) {
        case StepType::story: present_chapter_story_card(); break;
        case StepType::league_match: start_matchday(false, false, ""); break;
        case StepType::derby_match: start_matchday(false, true, ""); break;
        case StepType::cup_qf: start_matchday(true, false, "TÜRKİYE KUPASI • ÇEYREK FİNAL"); break;
        case StepType::cup_sf: start_matchday(true, false, "TÜRKİYE KUPASI • YARI FİNAL"); break;
        case StepType::cup_final: start_matchday(true, true, "TÜRKİYE KUPASI • BÜYÜK FİNAL"); break;
    }
}

// Looks for a card in a fixed order: an unused lead card of the chapter, then an arc card that is
// due, then a random draw. The first two use no chance.
void GameManager::present_chapter_story_card() {
    const auto pool = chapter_pool(s_.chapter_idx);

    for (const Card* card : pool) {
        if (card->is_lead() && !is_used(*card)) {
            mark_used(*card);
            present_card(*card);
            return;
        }
    }

    const std::string_view chapter_id = current_chapter_id();
    auto& queue = s_.queued_arc_cards;
    for (std::size_t i = 0; i < queue.size();) {
        const ArcQueueEntry& entry = queue[i];
        // An entry is due when its delay has run out and it names this chapter or none at all.
        const bool due = (entry.target_chapter.empty() || entry.target_chapter == chapter_id) && entry.delay <= 0;
        if (!due) {
            ++i;
            continue;
        }
        // Looked up before the erase, because entry refers to the slot that goes away. The index
        // isn't advanced afterwards, as the next entry moves into its place; an id the content
        // doesn't know is dropped and the search goes on.
        const Card* card = find_indexed_card(entry.id);
        queue.erase_at(i);
        if (card) {
            mark_used(*card);
            present_card(*card);
            return;
        }
    }

    opener_candidates_.clear();
    regular_candidates_.clear();
    for (const Card* card : pool) {
        if (is_used(*card)) continue;
        // An arc card can be drawn only as the opening of an arc not yet started this season.
        // Cards of a running arc are left out here and arrive through the queue.
        if (card->arc_id) {
            if (!arc_started(*card->arc_id)) opener_candidates_.push_back(card);
        } else {
            regular_candidates_.push_back(card);
        }
    }

    const Card* picked = nullptr;
    bool opens_arc = false;
    // The tests run left to right, so a number is drawn only when an opener exists and the season
    // has room for another arc. Changing their order would shift every later draw from the same
    // random source.
    if (!opener_candidates_.empty() &&
        s_.started_arcs_this_season.size() < static_cast<std::size_t>(MAX_ARCS_PER_SEASON) &&
        random_.real() < OPENER_CHANCE) {
        picked = random_.pick(opener_candidates_);
        opens_arc = true;
    } else if (!regular_candidates_.empty()) {
        picked = random_.pick(regular_candidates_);
    } else if (!opener_candidates_.empty()) {
        // With no regular card left, an opener is taken without the chance roll and whatever the
        // number of arcs already started.
        picked = random_.pick(opener_candidates_);
        opens_arc = true;
    } else if (!pool.empty()) {
        // Everything drawable has been used, so a card from the whole pool is repeated; it isn't
        // counted as opening an arc.
        picked = pool[random_.pick_index(pool.size())];
    }

    if (!picked) {
        // A chapter without cards: the step passes unplayed rather than
        // leave the season stuck.
        ++s_.chapter_step;
        // The recursion ends because each round moves chapter_step on, until the schedule runs out
        // and the next chapter or the season's end takes over.
        present_next_step();
        return;
    }
    // Only openers reach this, and they were filtered on having an arc_id, so reading it is valid.
    // Recording the arc keeps its other cards out of later draws this season.
    if (opens_arc) s_.started_arcs_this_season.emplace_back(*picked->arc_id);
    mark_used(*picked);
    present_card(*picked);
}

void GameManager::tick_statuses_and_arc_delays() {
    s_.active_statuses.tick();
    const std::string_view chapter_id = current_chapter_id();
    auto& queue = s_.queued_arc_cards;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        ArcQueueEntry& entry = queue[i];
        // A delay counts down only inside the chapter the entry is meant for; for other chapters
        // it stands still until they begin.
        if (entry.target_chapter.empty() || entry.target_chapter == chapter_id)
            entry.delay = std::max(0, entry.delay - 1);
    }
}

void GameManager::append_story_log(std::string_view tag, Rgb col, std::string_view text) {
    // Entries go in at the front, so the diary reads newest first. Season and chapter are taken
    // from the state at the time of the call, so they must be up to date before it.
    s_.career_story_log.push_front(s_.season, db_.get_chapter(s_.chapter_idx).name, tag, col, text);
}

void GameManager::emit_status_changed() {
    if (!status_changed.empty()) status_changed.emit(s_.active_statuses.to_list());
}

// ---------------------------------------------------------------------------
// Answers

// The floor: the first fall of a pillar to 6 or below in a season is held at 6
// and arms that pillar's rescue card.
int GameManager::apply_to_pillar(std::size_t pillar, int old_value, int delta) {
    // A pillar at 10 with a delta of -7 would land on 3; the first such fall in a season stops at
    // 6 and returns -4. After that the same delta goes through in full.
    int value = clamp(old_value + delta, PILLAR_MIN, PILLAR_MAX);
    if (value <= CRISIS_FLOOR && delta < 0 && !s_.crisis_rescue_used[pillar]) {
        value = CRISIS_FLOOR;
        s_.crisis_rescue_used[pillar] = true;
        // Only one special card can wait, so when two pillars fall in the same answer the first
        // one keeps the slot.
        if (!s_.pending_special_card) s_.pending_special_card = &crisis_cards_[pillar];
    }
    s_.pillars[pillar] = value;
    // Returns the real movement after clamping and the floor, which is what listeners are shown,
    // not the delta that was asked for.
    return value - old_value;
}

// Takes one answer through fixed stages: pillars, status, diary and queue, match or step, peak
// card, events, game over, next card. A call at a moment when no answer is due is ignored without
// any change.
void GameManager::commit_choice(std::string_view side) {
    if (!s_.is_running || s_.is_game_over || s_.is_awaiting_chapter_splash || s_.is_awaiting_season_choice ||
        !s_.current_card)
        return;
    // May refer to the state's generated_card slot, which the next match card overwrites, so it
    // must not be used once the next card has been presented.
    const Card& card = *s_.current_card;
    const CardChoice* choice = card.side(side);
    if (!choice || choice->empty()) return;
    const bool is_special = card.is_special();

    ++s_.season_cards_played;
    ++s_.career_cards_played;
    save_.record_card_played(card.character);

    const PillarSet deltas = choice->deltas_for(tactic_index_);
    PillarSet applied;
    // Read before the choice adds its own status, so a status gained by this answer affects only
    // later ones.
    const bool injured = s_.active_statuses.contains("sakatlik_krizi");
    const bool pressed = s_.active_statuses.contains("medya_baskisi");
    const bool streak = s_.active_statuses.contains("galibiyet_serisi");
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        int d = deltas[i];
        // Statuses strengthen an existing change; a pillar the choice leaves alone isn't touched
        // by them.
        if (d == 0) continue;
        if (i == static_cast<std::size_t>(Pillar::squad) && injured && d < 0) d -= 1;
        if (i == static_cast<std::size_t>(Pillar::board) && pressed && d < 0) d -= 1;
        if (i == static_cast<std::size_t>(Pillar::fans) && streak && d > 0) d += 2;
        const int old_value = s_.pillars[i];
        if (old_value <= WEAK_PILLAR && d < 0) {
            // A weak pillar takes only 70 percent of a loss, after the statuses have had their
            // say. A squad loss of -4 during an injury crisis becomes -5, then -3.5, which rounds
            // to -4.
            d = static_cast<int>(round_div(static_cast<std::int64_t>(d) * 7, 10));
            if (d == 0) d = -1;
        }
        applied[i] = apply_to_pillar(i, old_value, d);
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
        // While a match goes on, its next phase card is shown directly, so a rescue card armed at
        // half-time waits until the match is over.
        match_continues = outcome.continue_match;
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            const int e = outcome.extra_deltas[i];
            // The result's deltas go through the same clamp and floor as the answer's own, but
            // without the status changes or the relief for weak pillars.
            if (e != 0) applied[i] += apply_to_pillar(i, s_.pillars[i], e);
        }
        // A match takes several answers but one step of the schedule, so the step moves only with
        // the last of them.
        if (!match_continues) ++s_.chapter_step;
    } else {
        // Runs after this answer queued its card, so that answer already counts: a delay of 1 is
        // due at the next story step, a delay of 2 one answer later. Match answers don't count
        // down.
        tick_statuses_and_arc_delays();
        if (!is_special) ++s_.chapter_step;
    }

    // A peak card is armed only when no match is running and no rescue card waits. One is taken
    // per answer; another pillar at its peak keeps its flag clear and can have its turn after a
    // later answer.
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

    // apply_to_pillar stops each pillar's first fall of the season, so an answer can end the reign
    // only through a pillar whose rescue is already spent.
    if (const std::string ending = check_game_over(); !ending.empty()) {
        trigger_game_over(ending);
        return;
    }
    if (match_continues) present_matchday_phase_card();
    else present_next_step();
}

// The lowest pillar sets the level: 0 at DANGER_START or above, rising evenly to 1 when a pillar
// stands at 0.
double GameManager::get_danger_level() const {
    double level = 0.0;
    for (int v : s_.pillars.values)
        if (v <= DANGER_START) level = std::max(level, (DANGER_START - v) / static_cast<double>(DANGER_START));
    return std::clamp(level, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// The match model

void GameManager::start_matchday(bool is_cup, bool force_derby, std::string_view cup_stage_label) {
    // Draws a rival, fills a fresh match and presents the card of phase 0. The match then advances
    // through commit_choice and resolve_matchday_choice.
    s_.in_matchday = true;
    const auto& rivals = db_.RIVAL_CLUBS();
    rival_candidates_.clear();
    for (const RivalClub& rival : rivals) {
        // A club can't meet itself, and a forced derby narrows the list to derby rivals. Should
        // nobody remain, the first rival in the content is used so that the match can still be
        // played.
        if (s_.current_club && rival.id == s_.current_club->id) continue;
        if (force_derby && !rival.derby) continue;
        rival_candidates_.push_back(&rival);
    }
    if (rival_candidates_.empty() && !rivals.empty()) rival_candidates_.push_back(&rivals.front());
    const RivalClub* rival = rival_candidates_.empty() ? nullptr : random_.pick(rival_candidates_);

    // Takes over the storage of the last finished match. Its old values come along, so the goals,
    // phase, flags and labels below all have to be set again.
    if (!s_.current_match) s_.current_match.emplace(std::move(spare_match_));
    MatchState& m = *s_.current_match;
    if (rival) m.rival = *rival;  // assigned, not copied through a temporary, to keep its storage
    else m.rival = RivalClub{};
    m.our_goals = m.rival_goals = 0;
    m.phase = 0;
    m.minute = 24;
    m.is_cup = is_cup;
    // A league match against a derby rival counts as a derby too, with the larger changes for a
    // win or a loss in finalize_match_result.
    m.is_derby = force_derby || m.rival.derby;
    m.cup_stage_label.assign(cup_stage_label);
    const auto step = static_cast<std::size_t>(s_.chapter_step);
    // Holds the name of the schedule's step for league matches as well. The cup code is what later
    // raises the rival's strength in a final and selects the stage reached.
    m.cup_code.assign(step < s_.chapter_schedule.size() ? step_type_name(s_.chapter_schedule[step]) : "league_match");

    db_.build_matchday_card(0, m, random_, s_.generated_card);
    s_.current_card = &s_.generated_card;
    m.minute = s_.generated_card.match_minute.value_or(24);

    sound_.play_match_gong();
    if (!matchday_started.empty()) matchday_started.emit(m);
    card_presented.emit(s_.generated_card);
}

void GameManager::present_matchday_phase_card() {
    MatchState& m = *s_.current_match;
    // Built for the phase resolve_matchday_choice has just set, into the same slot as the previous
    // card, so the answered card is gone from here on.
    db_.build_matchday_card(m.phase, m, random_, s_.generated_card);
    s_.current_card = &s_.generated_card;
    m.minute = s_.generated_card.match_minute.value_or(84);
    if (!matchday_updated.empty()) matchday_updated.emit(m, std::string(), "none");
    card_presented.emit(s_.generated_card);
}

// Plays one phase: 0 is the first half, 1 the closing minutes, anything else the penalties. The
// first element of the result says whether another card follows; the second carries the pillar
// changes of a finished match.
GameManager::MatchOutcome GameManager::resolve_matchday_choice(const CardChoice& choice) {
    MatchState& m = *s_.current_match;
    const int phase = s_.current_card ? s_.current_card->match_phase : 0;
    const std::string_view code = choice.tactic_code();

    double ours = s_.current_club ? s_.current_club->base_strength : 62.0;
    // Squad and fans count from a neutral 50: a squad of 70 and fans at 60 add 8.4 + 2.2 = 10.6 to
    // the club's base strength.
    ours += (s_.pillars[Pillar::squad] - 50) * 0.42 + (s_.pillars[Pillar::fans] - 50) * 0.22;
    for (const auto& [id, bonus] : STATUS_STRENGTH)
        if (s_.active_statuses.contains(id)) ours += bonus;
    const double theirs = m.rival.strength + (m.cup_code == "cup_final" ? 4.0 : 0.0);
    const double diff = ours - theirs;
    const Tactic& t = tactic();
    const double attack = std::clamp(0.49 + 0.009 * diff + t.attack_bonus, 0.26, 0.78);
    // This is the chance that the rival scores, so lower is better and a stronger side or a
    // defensive tactic reduces it. With diff 10 and no tactic bonuses, attack is 0.58 and defence
    // 0.15.
    const double defence = std::clamp(0.19 - 0.004 * diff - t.defense_bonus, 0.08, 0.35);

    const auto announce = [&](std::string_view line, std::string_view scorer) {
        if (!matchday_updated.empty()) matchday_updated.emit(m, std::string(line), std::string(scorer));
    };
    const auto we_score = [&] {
        ++m.our_goals;
        return std::string_view("us");
    };
    const auto they_score = [&] {
        ++m.rival_goals;
        return std::string_view("rival");
    };

    if (phase == 0) {
        // One draw decides the half: the low end is our goal, the high end theirs, the middle
        // neither. With attack 0.58 and defence 0.15, pressing scores below 0.67 and concedes
        // above 0.79; the patient choice uses 0.58 and 0.85. Our range is tested first, so it wins
        // if the two overlap.
        const double r = random_.real();
        std::string_view line, scorer = "none";
        if (code == "attack") {
            if (r < attack + 0.09) {
                scorer = we_score(), line = "GOOOOL! Yüksek baskı golü getirdi!";
                sound_.play_crowd_cheer();
            } else if (r > 1.0 - (defence + 0.06)) {
                scorer = they_score(), line = "Kontradan gol yedik! Savunma arkası açıldı.";
                sound_.play_danger();
            } else {
                line = "Direkten döndü! İlk yarı nefes kesiyor.";
            }
        } else {
            if (r < attack) {
                scorer = we_score(), line = "GOOOOL! Sabırlı pas oyunu kilidi açtı!";
                sound_.play_crowd_cheer();
            } else if (r > 1.0 - defence) {
                scorer = they_score(), line = "Duran toptan talihsiz bir gol yedik.";
                sound_.play_danger();
            } else {
                line = "Orta saha kilitlendi, ilk yarı dengede.";
            }
        }
        // Moved on before the announcement, so listeners get the match as it now stands and
        // present_matchday_phase_card builds the right card.
        m.phase = 1;
        announce(line, scorer);
        return {true, {}};
    }

    if (phase == 1) {
        const double r = random_.real();
        std::string_view line, scorer = "none";
        if (code == "clutch_left") {
            // When ahead, this choice only defends: no further goal of ours is possible and the
            // rival scores at the plain defence chance. When level or behind it takes risks,
            // adding 0.06 to our chance and 0.07 to theirs.
            if (m.our_goals > m.rival_goals) {
                if (r > 1.0 - defence) scorer = they_score(), line = "90+2'de yıkıldık! Son saniye golü geldi...";
                else line = "Savunma duvarı geçit vermedi!";
            } else if (r < attack + 0.06) {
                scorer = we_score(), line = "90+1'DE İNANILMAZ GOL! Stadyum yıkılıyor!";
                sound_.play_crowd_cheer();
            } else if (r > 1.0 - (defence + 0.07)) {
                scorer = they_score(), line = "Tüm riskleri aldık, kontradan golü yedik!";
            } else {
                line = "Kaleci son anda parmak ucuyla çıkardı!";
            }
        } else {
            // The calmer choice lowers our chance without changing theirs: attack 0.58 becomes
            // about 0.51.
            if (r < attack * 0.88) {
                scorer = we_score(), line = "88. Dakikada klas bir bitirişle gol geldi!";
                sound_.play_crowd_cheer();
            } else if (r > 1.0 - defence) {
                scorer = they_score(), line = "Son dakikalarda konsantrasyon kaybı — gol yedik.";
            } else {
                line = "90 dakika sona erdi!";
            }
        }
        // Tested after the goals of this phase. A level cup match can't end here, so the answer
        // keeps the match alive for a penalty card, and the shoot-out message takes the place of
        // the phase's own line.
        if (m.is_cup && m.our_goals == m.rival_goals) {
            m.phase = 2;
            m.minute = 120;
            announce("90 dakika berabere! PENALTILARA GİDİLİYOR!", "none");
            sound_.play_whistle();
            return {true, {}};
        }
        m.minute = 90;
        // Must come before finalize_match_result, which clears current_match and so ends the life
        // of what m refers to.
        announce(line, scorer);
        const bool win = m.our_goals > m.rival_goals;
        const bool draw = m.our_goals == m.rival_goals;
        return {false, finalize_match_result(win, draw, false, m.is_cup, m.is_derby)};
    }

    // Squad 50 gives 0.58 and squad 70 gives 0.68; the limits are reached at 14 and 94. The bonus
    // below is added after the clamp, so it can lift the chance to 0.9.
    double chance = std::clamp(0.58 + 0.005 * (s_.pillars[Pillar::squad] - 50), 0.4, 0.8);
    if (code == "pen_finesse" && s_.tactic_id == "youth") chance += 0.1;
    const bool won = random_.real() < chance;
    if (won) {
        // The shoot-out is settled by a single goal in the score: a 1-1 won on penalties is kept
        // as 2-1.
        ++m.our_goals;
        sound_.play_crowd_cheer();
        announce("PENALTI GOOOOOL! Kaleci ters köşede — TURLADIK!", "us");
        try_unlock_trophy("penalti_ustasi");
    } else {
        ++m.rival_goals;
        sound_.play_danger();
        announce("Üst direkten döndü! Penaltılarda elendik...", "rival");
    }
    return {false, finalize_match_result(won, false, true, true, m.is_derby)};
}

// Books a finished match: counters, statuses, cup progress, trophies, save and table, then closes
// it. The pillar changes are returned rather than applied, so commit_choice can put them through
// apply_to_pillar.
PillarSet GameManager::finalize_match_result(bool is_win, bool is_draw, bool via_penalties, bool is_cup,
                                             bool is_derby) {
    sound_.play_whistle();
    MatchState& m = *s_.current_match;
    const std::string_view pen = via_penalties ? " (Pen.)" : "";
    // The summary texts serve only the matchday_finished event, so without a listener the helpers
    // below return at once.
    const bool announce = !matchday_finished.empty();
    const auto score = [&](std::string_view format, bool with_rival) {
        if (!announce) return std::string();
        const std::string ours = std::to_string(m.our_goals), theirs = std::to_string(m.rival_goals);
        if (with_rival) return fill(format, {ours, theirs, pen, m.rival.name});
        return fill(format, {ours, theirs, pen});
    };
    const auto league_score = [&](std::string_view format) {
        if (!announce) return std::string();
        return fill(format, {std::to_string(m.our_goals), std::to_string(m.rival_goals), m.rival.name});
    };

    PillarSet extra;
    std::string summary;
    std::string_view outcome;
    if (is_win) {
        outcome = "win";
        ++s_.wins;
        ++s_.win_streak;
        try_unlock_trophy("ilk_galibiyet");
        if (is_derby) try_unlock_trophy("derbi_fatihi");
        // The third win in a row brings the status, and each further win sets it to 4 turns again.
        // Cup wins count towards the streak.
        if (s_.win_streak >= 3) s_.active_statuses.set("galibiyet_serisi", 4);
        if (is_cup) {
            extra = PillarSet::of(8, 6, 7, 7);
            if (m.cup_code == "cup_final") {
                s_.cup_stage_reached = "ŞAMPİYON ★";
                summary = score("★ TÜRKİYE KUPASI ŞAMPİYONU! %d - %d%s", false);
                // Besides ending the cup, this counts as meeting the season's target in
                // finish_season, so a cup win can raise the reputation twice: 2 to 3 here and to 4
                // at the season's end.
                s_.cup_won_this_season = true;
                s_.career_reputation = clamp(s_.career_reputation + 1, 1, 5);
                save_.record_cup_won();
                try_unlock_trophy("turkiye_kupasi");
                extra = PillarSet::of(12, 10, 7, 10);
                append_story_log("KUPA ZAFERİ", COL_GOLD_BRIGHT,
                                 fill("%s karşısında %d-%d%s kazanarak Türkiye Kupası'nı kaldırdın!",
                                      {m.rival.name, std::to_string(m.our_goals), std::to_string(m.rival_goals), pen}));
            } else if (m.cup_code == "cup_sf") {
                s_.cup_stage_reached = "Büyük Final";
                summary = score("TÜRKİYE KUPASI FİNALİNDEYİZ! %d - %d%s (%s)", true);
            } else {
                s_.cup_stage_reached = "Yarı Final";
                summary = score("KUPA'DA YARI FİNALDEYİZ! %d - %d%s (%s)", true);
            }
        } else {
            ++s_.league_matches_played;
            s_.points += 3;
            extra = is_derby ? PillarSet::of(7, 4, 6, 6) : PillarSet::of(5, 4, 4, 4);
            summary = league_score("LİG ZAFERİ! %d - %d (%s)");
        }
    } else if (is_draw) {
        outcome = "draw";
        ++s_.draws;
        s_.win_streak = 0;
        // Only league matches arrive here, since a level cup match goes on to penalties; that is
        // why the cup isn't considered.
        ++s_.league_matches_played;
        s_.points += 1;
        extra = PillarSet::of(0, 2, 0, 0);
        summary = league_score("BERABERLİK • %d - %d (%s)");
    } else {
        outcome = "loss";
        ++s_.losses;
        s_.win_streak = 0;
        // A draw resets the count of wins but leaves this status to run out; a loss takes it away
        // at once.
        s_.active_statuses.remove("galibiyet_serisi");
        if (is_cup) {
            // Read when the second half's schedule is built, and again before a scheduled final,
            // which then becomes a story step.
            s_.cup_alive = false;
            const std::string_view stage = m.cup_code == "cup_qf"   ? "Çeyrek Final"
                                           : m.cup_code == "cup_sf" ? "Yarı Final"
                                                                    : "Finalist";
            s_.cup_stage_reached = fill("Elendi (%s)", {stage});
            extra = PillarSet::of(-6, 0, -5, -6);
            summary = score("KUPAYA VEDA! %d - %d%s (%s)", true);
        } else {
            ++s_.league_matches_played;
            extra = is_derby ? PillarSet::of(-6, 0, -5, -5) : PillarSet::of(-4, 0, -4, -4);
            summary = league_score("MAĞLUBİYET • %d - %d (%s)");
        }
    }

    save_.record_match_result(outcome);
    // Cup results leave points and league matches unchanged, so after them this gives the same
    // place as before.
    recalculate_league_pos();

    s_.in_matchday = false;
    std::optional<MatchState> copy;
    // Copied while the match still exists, because the next two lines hand its storage to
    // spare_match_ and clear it. The event goes out last, so listeners find the rules already out
    // of the match.
    if (announce) copy = m;
    spare_match_ = std::move(m);
    s_.current_match.reset();
    if (copy) matchday_finished.emit(std::move(*copy), std::string(outcome), std::move(summary));
    return extra;
}

void GameManager::recalculate_league_pos() {
    const std::int64_t played = s_.league_matches_played;
    // Without a league match there are no points per game to work with, and the place set by
    // begin_season stays.
    if (played <= 0) return;
    const std::int64_t target = s_.current_club ? s_.current_club->target_rank : 8;
    // perf = 17.5 - (ppg / 3) * 16.5 = (35 * played - 11 * points) / (2 * played);
    // the weight played / 3, held to 0.35..1, as a fraction wn / wd; the blend
    // stays a fraction of whole numbers so halves round exactly.
    std::int64_t wn = played, wd = 3;
    // From the third league match on, results alone decide: 9 points from 3 give place 1 whatever
    // the target.
    if (played >= 3) wn = wd = 1;
    else if (played * 20 < 7 * 3) wn = 7, wd = 20;
    // After one win with target 6 the weight is 7 / 20: num = 240 + (35 - 33 - 12) * 7 = 170 and
    // den = 40, so 4.25 and place 4.
    const std::int64_t num = target * 2 * played * wd + (35 * played - 11 * s_.points - 2 * played * target) * wn;
    const std::int64_t den = 2 * played * wd;
    s_.league_pos = clamp(static_cast<int>(round_div(num, den)), 1, 18);
}

// ---------------------------------------------------------------------------
// Season end and dismissal

void GameManager::finish_season() {
    s_.is_awaiting_season_choice = true;
    // sign_club counts the next season from this number, and a dismissal doesn't raise it.
    ++s_.career_seasons_completed;
    try_unlock_trophy("sezon_1");

    const Club* club = s_.current_club;
    const int target = club ? club->target_rank : 8;
    const bool met_target = s_.league_pos <= target || s_.cup_won_this_season;
    const bool champion = s_.league_pos <= 2;
    if (champion) {
        save_.record_league_won();
        try_unlock_trophy("sampiyonluk");
        append_story_log("ŞAMPİYONLUK", COL_GOLD_BRIGHT,
                         fill("Sezon %d'i zirvede bitirip Süper Lig Şampiyonu oldun!", {std::to_string(s_.season)}));
    }
    if (met_target) ++s_.career_reputation;
    else if (s_.league_pos > target + 5) --s_.career_reputation;
    s_.career_reputation = clamp(s_.career_reputation, 1, 5);

    if (std::all_of(s_.pillars.values.begin(), s_.pillars.values.end(), [](int v) { return v >= 35 && v <= 90; }))
        try_unlock_trophy("ekonomi_deha");

    save_.record_run_end(s_.career_cards_played, s_.season, s_.points, "");

    sound_.play_trophy();
    // All changes to state and save are done by now, so leaving early skips only the report.
    if (season_summary_ready.empty()) return;
    SeasonReport report;
    report.season = s_.season;
    report.club_name = club ? club->name : std::string(CLUB_FALLBACK_NAME);
    report.manager_name = get_manager_full_name();
    report.tactic_name = tactic().name;
    report.league_pos = s_.league_pos;
    report.target_text = club ? club->target_text : std::string();
    report.met_target = met_target;
    report.is_league_champ = champion;
    report.cup_result = s_.cup_stage_reached;
    report.cup_won = s_.cup_won_this_season;
    report.points = s_.points;
    report.wins = s_.wins;
    report.draws = s_.draws;
    report.losses = s_.losses;
    report.reputation = s_.career_reputation;
    // A missed target can still lead to an offer when the board's pillar is at 30 or more.
    report.board_offers_renewal = met_target || s_.pillars[Pillar::board] >= 30;
    season_summary_ready.emit(std::move(report));
}

// Returns the id of the ending, or an empty string while the reign goes on. When several pillars
// are at 0, the first in PILLARS order decides, and the content needs an ending under each such
// id.
std::string GameManager::check_game_over() const {
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (s_.pillars[i] <= 0) return std::string(PILLARS[i]) + "_low";
    return {};
}

void GameManager::trigger_game_over(const std::string& ending_id) {
    s_.is_game_over = true;
    // With these flags set, further answers are refused until sign_club starts a new season.
    s_.is_running = false;
    s_.in_matchday = false;
    s_.career_reputation = clamp(s_.career_reputation - 1, 1, 5);
    sound_.play_gameover();
    sound_.duck_music(true);
    const bool is_new = save_.record_run_end(s_.career_cards_played, s_.season, s_.points, ending_id);
    const Ending& ending = db_.get_ending(ending_id);
    const Club* club = s_.current_club;
    // Written before the check for listeners, so the diary records the departure even when nobody
    // receives the event.
    append_story_log("AYRILIK", COL_FAREWELL,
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
    // Read after record_run_end, so the number reflects the save as it stands with this run
    // included.
    summary.endings_found = static_cast<int>(save_.data().unlocked_endings.size());
    game_over.emit(ending, std::move(summary), is_new);
}

void GameManager::try_unlock_trophy(std::string_view trophy_id) {
    // Callers may ask on every occasion, as each win does for its trophy: unless the save reports
    // a new unlock, nothing is played or raised. A trophy missing from the content is still passed
    // to the save, but without sound or event.
    if (!save_.unlock_trophy(std::string(trophy_id))) return;
    if (const Trophy* trophy = db_.find_trophy(trophy_id)) {
        sound_.play_trophy();
        if (!trophy_unlocked.empty()) trophy_unlocked.emit(*trophy);
    }
}

}  // namespace veldar
