/*
 * Walks a season as a row of chapters, each a list of steps, and puts one card or match before the
 * player at a time. enter_chapter loads the steps and waits at the title card;
 * proceed_after_chapter_splash then lets present_next_step read chapter_step and deal a story
 * card, start a match, enter the next chapter or finish the season. index_all_cards has to run
 * first, because the pools, id lookups and used marks rest on what it builds. Cards are held as
 * pointers into the database's card storage, so that storage must not move while the index is in
 * use.
 */
#include "rules/GameManager.h"

#include <algorithm>

// The chapter schedule and the dealer: the card index, entering a chapter,
// the dispatcher that deals the next step and the choice of a story card.

namespace veldar {

namespace {

constexpr int LAST_CHAPTER = 4;

constexpr std::array<StepType, 5> FIVE_STORIES = {StepType::story, StepType::story, StepType::story,
                                                 StepType::story, StepType::story};
constexpr std::array<StepType, 8> FIRST_HALF = {StepType::story, StepType::league_match, StepType::story,
                                                StepType::story, StepType::cup_qf,       StepType::story,
                                                StepType::league_match, StepType::story};
// The final here is provisional: if the semi-final at index 3 is lost, present_next_step turns the
// cup_final at index 7 into a story step.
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

// Rebuilds the id lookup and the chapter pools from scratch and clears the used marks, which are
// kept one per card in database order. If two cards share an id, the later one wins the lookup,
// though both can still sit in a pool.
void GameManager::index_all_cards() {
    all_cards_by_id_.clear();
    cards_by_chapter_.clear();
    // Pools are created first, in chapter order, so a chapter without cards still has an empty
    // one.
    for (const auto& chapter : db_.CHAPTERS()) cards_by_chapter_.push_back({chapter.id, {}});
    const auto& cards = db_.get_cards();
    first_card_ = cards.empty() ? nullptr : cards.data();
    s_.used_cards_this_season.assign(cards.size(), 0);
    for (const Card& card : cards) {
        all_cards_by_id_[card.id] = &card;
        // Story-only cards stay reachable by id, for the arc queue for example, but are never
        // drawn from a pool.
        if (card.story_only) continue;
        const std::string_view chapter = card.pool_chapter();
        auto pool = std::find_if(cards_by_chapter_.begin(), cards_by_chapter_.end(),
                                 [&](const auto& p) { return p.first == chapter; });
        if (pool == cards_by_chapter_.end())
            pool = cards_by_chapter_.insert(cards_by_chapter_.end(), {std::string(chapter), {}});
        pool->second.push_back(&card);
    }
}

const Card* GameManager::find_indexed_card(std::string_view card_id) const noexcept {
    const auto it = all_cards_by_id_.find(card_id);
    return it == all_cards_by_id_.end() ? nullptr : it->second;
}

std::span<const Card* const> GameManager::chapter_pool(int chapter_index) const noexcept {
    const std::string_view id = db_.get_chapter(chapter_index).id;
    for (const auto& [chapter, pool] : cards_by_chapter_)
        if (chapter == id) return pool;
    return {};
}

std::string_view GameManager::current_chapter_id() const noexcept { return db_.get_chapter(s_.chapter_idx).id; }

// The card's offset from first_card_ is its slot in the used marks, so the fifth card in the
// database uses slot 4. A card from elsewhere, such as the generated match card, fails the range
// check and is ignored; is_used answers false for it.
void GameManager::mark_used(const Card& card) {
    const auto& cards = db_.get_cards();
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

// Deals nothing itself. The step counter, the schedule and the splash flag are all set before the
// event goes out, so a listener sees the new chapter complete.
void GameManager::enter_chapter(int idx) {
    s_.chapter_idx = idx;
    s_.chapter_step = 0;
    build_chapter_schedule(idx, s_.chapter_schedule);
    flow_.is_awaiting_chapter_splash = true;
    if (!chapter_started.empty()) chapter_started.emit(idx, db_.get_chapter(idx), s_.season);
}

void GameManager::build_chapter_schedule(int idx, std::vector<StepType>& out) const {
    auto take = [&out](const auto& steps) { out.assign(steps.begin(), steps.end()); };
    switch (idx) {
        case 0: take(FIVE_STORIES); break;
        case 1: take(FIRST_HALF); break;
        case 2: take(FIVE_STORIES); break;
        // The cup state is read once, on entry: a side already knocked out gets seven steps
        // without cup ties, one still in gets eight.
        case 3: s_.cup_alive ? take(SECOND_HALF_IN_CUP) : take(SECOND_HALF_OUT_OF_CUP); break;
        case 4: take(SEASON_END); break;
        default: out.assign(1, StepType::story); break;
    }
}

void GameManager::proceed_after_chapter_splash() {
    // Refused for a new coach too: he has no chapter to open.
    if (phase() != Phase::chapter_splash) return;
    // Cleared before dealing, because present_next_step may enter another chapter and raise the
    // flag again; clearing it afterwards would lose that splash.
    flow_.is_awaiting_chapter_splash = false;
    present_next_step();
    finish_call();
}

void GameManager::present_card(const Card& card) {
    s_.current_card = &card;
    card_presented.emit(card);
}

void GameManager::present_next_step() {
    // A pending special card jumps the queue and leaves chapter_step alone, so the scheduled step
    // is not consumed here. The pointer is cleared first so that the card is dealt once.
    if (const Card* special = s_.pending_special_card) {
        s_.pending_special_card = nullptr;
        present_card(*special);
        return;
    }
    auto& schedule = s_.chapter_schedule;
    const auto step_at = [&]() -> StepType* {
        if (s_.chapter_step < 0 || static_cast<std::size_t>(s_.chapter_step) >= schedule.size()) return nullptr;
        return &schedule[static_cast<std::size_t>(s_.chapter_step)];
    };
    // Rewrites the season's own copy of the schedule, not the constant table, so start_matchday
    // and later reads see the same story step.
    if (StepType* step = step_at(); step && *step == StepType::cup_final && !s_.cup_alive) *step = StepType::story;

    StepType* step = step_at();
    // Running past the last step ends the chapter. With eight steps, chapter_step 8 leads to the
    // next chapter, or to the season end after chapter 4. A negative step does not count as past
    // the end and is dealt as a story.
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

// Chooses in fixed order: an unused lead card of the chapter, then a due arc card from the queue,
// then a random draw from what is left. Each card dealt is marked used for the season.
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
        const bool due = (entry.target_chapter.empty() || entry.target_chapter == chapter_id) && entry.delay <= 0;
        if (!due) {
            ++i;
            continue;
        }
        // Looked up before the erase, since entry refers into the queue. An id with no card is
        // dropped, and i stays put because the next entry has moved into its place.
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
        // Cards of an arc already started go in neither list; its later parts arrive through the
        // queue or the last-resort draw.
        if (card->arc_id) {
            if (!arc_started(*card->arc_id)) opener_candidates_.push_back(card);
        } else {
            regular_candidates_.push_back(card);
        }
    }

    const Card* picked = nullptr;
    bool opens_arc = false;
    // The chance roll is made only when there is an opener and the arc limit has room, so the
    // number of random draws depends on the state.
    if (!opener_candidates_.empty() &&
        s_.started_arcs_this_season.size() < static_cast<std::size_t>(MAX_ARCS_PER_SEASON) &&
        random_.real() < OPENER_CHANCE) {
        picked = random_.pick(opener_candidates_);
        opens_arc = true;
    } else if (!regular_candidates_.empty()) {
        picked = random_.pick(regular_candidates_);
    } else if (!opener_candidates_.empty()) {
        // With no regular card left an opener is dealt without asking the arc limit or the chance.
        picked = random_.pick(opener_candidates_);
        opens_arc = true;
    } else if (!pool.empty()) {
        // Everything is used or belongs to a started arc, so a card from the whole pool is
        // repeated. No arc is recorded for it.
        picked = pool[random_.pick_index(pool.size())];
    }

    if (!picked) {
        // A chapter without cards: the step passes unplayed rather than
        // leave the season stuck.
        ++s_.chapter_step;
        // The recursion ends: each round moves one step on, and past the last step enter_chapter
        // stops at a splash or the season finishes.
        present_next_step();
        return;
    }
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
        // Entries meant for another chapter keep their delay until that chapter is current. A
        // delay of 2 goes to 1, then 0, where the card is due, and stays at 0.
        if (entry.target_chapter.empty() || entry.target_chapter == chapter_id)
            entry.delay = std::max(0, entry.delay - 1);
    }
}

}  // namespace veldar
