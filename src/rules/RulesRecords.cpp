/*
 * Gives the records of a run their outside form and holds the logic of the small containers the
 * run keeps. The name functions turn enums into the fixed words used in JSON, and some turn those
 * words back. ActiveStatuses and ArcQueue keep their live entries in the first count_ slots and
 * leave used slots behind them for later, while StoryLog is a ring that overwrites its oldest
 * entry. The to_json and row_to_json functions write the objects that RulesConsole prints and, in
 * part, reads back by key.
 */
#include "rules/RulesRecords.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/PillarSet.h"

namespace veldar {

namespace {
// Indexed by the value of StepType, so the names must stand in the same order as the enumerators.
// A new step needs its name at the same position and a larger array size.
constexpr std::array<std::string_view, 6> STEP_NAMES = {"story",  "league_match", "derby_match",
                                                        "cup_qf", "cup_sf",       "cup_final"};
}

std::string_view step_type_name(StepType step) noexcept { return STEP_NAMES[static_cast<std::size_t>(step)]; }

// The reverse of step_type_name: the position of the match is the enum value, so "cup_qf" at index
// 3 gives the step with value 3. The match is exact, and an unknown name gives nullopt instead of
// a default step.
std::optional<StepType> step_type_from_name(std::string_view name) noexcept {
    for (std::size_t i = 0; i < STEP_NAMES.size(); ++i)
        if (STEP_NAMES[i] == name) return static_cast<StepType>(i);
    return std::nullopt;
}

// The switch has no default, so a compiler that warns about unhandled enumerators will point at a
// new Phase without a name. The last return is reached only by a value that has no case.
std::string_view phase_name(Phase phase) noexcept {
    switch (phase) {
        case Phase::no_career: return "no_career";
        case Phase::choosing_club: return "choosing_club";
        case Phase::chapter_splash: return "chapter_splash";
        case Phase::card: return "card";
        case Phase::season_report: return "season_report";
        case Phase::dismissed: return "dismissed";
    }
    return "no_career";
}

std::string_view side_name(Side side) noexcept { return side == Side::left ? "left" : "right"; }

// Only the two exact words count; anything else is nullopt, which the console's commit_choice uses
// to ignore the answer.
std::optional<Side> side_from_name(std::string_view name) noexcept {
    if (name == "left") return Side::left;
    if (name == "right") return Side::right;
    return std::nullopt;
}

std::string_view scorer_name(Scorer scorer) noexcept {
    switch (scorer) {
        case Scorer::us: return "us";
        case Scorer::rival: return "rival";
        case Scorer::none: break;
    }
    return "none";
}

std::string_view match_result_name(MatchResult result) noexcept {
    switch (result) {
        case MatchResult::win: return "win";
        case MatchResult::draw: return "draw";
        case MatchResult::loss: break;
    }
    return "loss";
}

// Looks at the first count_ slots only. The slots behind them still hold the ids of removed
// statuses, and searching entries_ as a whole would bring those back.
int ActiveStatuses::find(std::string_view id) const noexcept {
    for (std::size_t i = 0; i < count_; ++i)
        if (entries_[i].id == id) return static_cast<int>(i);
    return -1;
}

std::optional<int> ActiveStatuses::turns(std::string_view id) const noexcept {
    const int i = find(id);
    if (i < 0) return std::nullopt;
    return entries_[static_cast<std::size_t>(i)].turns;
}

// A status already in force gets its turns replaced, not added to, and keeps its place, so an id
// appears at most once. A count of 0 or less is stored as given and goes at the next tick.
void ActiveStatuses::set(std::string_view id, int turns) {
    if (const int i = find(id); i >= 0) {
        entries_[static_cast<std::size_t>(i)].turns = turns;
        return;
    }
    // Grows only when no spare slot is left. With 3 slots and 2 live entries, the new status takes
    // over slot 2, and assign() can reuse the string memory already there.
    if (count_ == entries_.size()) entries_.emplace_back();
    auto& slot = entries_[count_++];
    slot.id.assign(id);
    slot.turns = turns;
}

// Moves the entry behind the live ones, keeping the order of the rest and the
// entry's string storage for reuse.
void ActiveStatuses::erase_at(std::size_t i) {
    // The range ends at count_, so spare slots are not mixed in. With A B C D live and i = 1, the
    // order becomes A C D B and B drops out as the count goes to 3. i must be below count_, or the
    // middle of the rotation would lie past its end.
    std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(i),
                entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                entries_.begin() + static_cast<std::ptrdiff_t>(count_));
    --count_;
}

void ActiveStatuses::remove(std::string_view id) {
    if (const int i = find(id); i >= 0) erase_at(static_cast<std::size_t>(i));
}

// Takes one turn off each live status and removes those that reach 0, so a status set to 3 goes on
// the third tick. After a removal i stays put, because the next entry has moved into that slot;
// stepping on would skip its turn.
void ActiveStatuses::tick() {
    for (std::size_t i = 0; i < count_;) {
        if (--entries_[i].turns <= 0) erase_at(i);
        else ++i;
    }
}

// Unlike ActiveStatuses::set, this does not look for the id first, so the same arc can wait in the
// queue more than once, each with its own delay and target.
void ArcQueue::push(std::string_view id, int delay, std::string_view target_chapter) {
    if (count_ == entries_.size()) entries_.emplace_back();
    auto& slot = entries_[count_++];
    slot.id.assign(id);
    slot.delay = delay;
    slot.target_chapter.assign(target_chapter);
}

// Works like ActiveStatuses::erase_at: the entries behind i move up in order and the erased one
// becomes a spare slot for push. A loop that erases while it walks must look at index i again.
void ArcQueue::erase_at(std::size_t i) {
    std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(i),
                entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                entries_.begin() + static_cast<std::ptrdiff_t>(count_));
    --count_;
}

void StoryLog::push_front(int season, std::string_view chapter, std::string_view tag, Rgb color,
                          std::string_view text) {
    // Steps the head back by one. Adding CAPACITY first keeps the sum from going below zero: with
    // a capacity of 4, head 0 becomes (0 + 3) % 4 = 3.
    head_ = (head_ + CAPACITY - 1) % CAPACITY;
    auto& e = ring_[head_];
    e.season = season;
    e.chapter.assign(chapter);
    e.tag.assign(tag);
    e.color = color;
    e.text.assign(text);
    // Once the ring is full the count stays at CAPACITY, and the slot just written was the one
    // holding the oldest entry.
    count_ = std::min(count_ + 1, CAPACITY);
}

// Copies through operator[], which deals with the ring's wrap, so the result is a plain list that
// later pushes do not change.
std::vector<StoryLogEntry> StoryLog::to_vector() const {
    std::vector<StoryLogEntry> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.push_back((*this)[i]);
    return out;
}

// The JSON library finds to_json by argument type, which is why the console can put a HudSnapshot
// straight into a list. Colours go out as hex text, here and in the other records.
void to_json(nlohmann::json& j, const HudSnapshot& h) {
    j = {{"manager_name", h.manager_name},
         {"tactic_name", h.tactic_name},
         {"club_name", h.club_name},
         {"club_full_name", h.club_full_name},
         {"club_primary", h.club_primary.hex()},
         {"season", h.season},
         {"chapter_idx", h.chapter_idx},
         {"chapter_step", h.chapter_step},
         {"chapter_total", h.chapter_total},
         {"points", h.points},
         {"league_pos", h.league_pos},
         {"wins", h.wins},
         {"draws", h.draws},
         {"losses", h.losses}};
}

// RulesConsole::narrate reads several of these keys back, and takes "met_target" and
// "board_offers_renewal" as booleans, so their names and types are fixed by that use as well.
void to_json(nlohmann::json& j, const SeasonReport& r) {
    j = {{"season", r.season},
         {"club_name", r.club_name},
         {"manager_name", r.manager_name},
         {"tactic_name", r.tactic_name},
         {"league_pos", r.league_pos},
         {"target_text", r.target_text},
         {"met_target", r.met_target},
         {"is_league_champ", r.is_league_champ},
         {"cup_result", r.cup_result},
         {"cup_won", r.cup_won},
         {"points", r.points},
         {"wins", r.wins},
         {"draws", r.draws},
         {"losses", r.losses},
         {"reputation", r.reputation},
         {"board_offers_renewal", r.board_offers_renewal}};
}

void to_json(nlohmann::json& j, const RunSummary& s) {
    j = {{"club_name", s.club_name},   {"season", s.season}, {"chapter_name", s.chapter_name},
         {"cards_played", s.cards_played}, {"wins", s.wins},   {"league_pos", s.league_pos},
         {"endings_found", s.endings_found}};
}

void to_json(nlohmann::json& j, const StoryLogEntry& e) {
    j = {{"season", e.season}, {"chapter", e.chapter}, {"tag", e.tag}, {"color", e.color.hex()}, {"text", e.text}};
}

void to_json(nlohmann::json& j, const ArcQueueEntry& e) {
    j = {{"id", e.id}, {"delay", e.delay}, {"target_chapter", e.target_chapter}};
}

// The tactic is written out as a whole nested row, not just as its id.
void to_json(nlohmann::json& j, const ManagerProfile& p) {
    j = {{"full_name", p.full_name}, {"tactic", row_to_json(p.tactic)}, {"reputation", p.reputation}};
}

nlohmann::json statuses_to_json(std::span<const StatusEntry> statuses) {
    // Starting from object() makes an empty list come out as {} and not null. The ids become keys,
    // as in {"derbi_atesi": 3}, so the order in which statuses were added is lost, and each id has
    // to be unique, as ActiveStatuses::set keeps it.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& s : statuses) j[s.id] = s.turns;
    return j;
}

// The row_to_json functions have to be called by name, since the library's implicit conversion
// looks only for to_json. short_name is written under the shorter key "short", for clubs too.
nlohmann::json row_to_json(const Tactic& t) {
    return {{"id", t.id},
            {"name", t.name},
            {"short", t.short_name},
            {"desc", t.desc},
            {"bonus_text", t.bonus_text},
            {"icon", t.icon},
            {"color", t.color.hex()},
            {"pillar_mods", pillars_to_json(t.pillar_mods)},
            {"attack_bonus", t.attack_bonus},
            {"defense_bonus", t.defense_bonus}};
}

nlohmann::json row_to_json(const Club& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"short", c.short_name},
            {"tier", c.tier},
            {"diff_label", c.diff_label},
            {"target_rank", c.target_rank},
            {"target_text", c.target_text},
            {"pitch", c.pitch},
            {"primary", c.primary.hex()},
            {"secondary", c.secondary.hex()},
            {"icon", c.icon},
            {"base_strength", c.base_strength},
            {"start_pillars", pillars_to_json(c.start_pillars)}};
}

nlohmann::json row_to_json(const Chapter& c) {
    return {{"id", c.id},           {"roman", c.roman},       {"name", c.name},
            {"full_title", c.full_title}, {"subtitle", c.subtitle}, {"accent", c.accent.hex()},
            {"icon", c.icon}};
}

nlohmann::json row_to_json(const Ending& e) {
    return {{"id", e.id},           {"pillar", e.pillar}, {"newspaper", e.newspaper},
            {"subtitle", e.subtitle}, {"body", e.body},     {"character", e.character},
            {"accent", e.accent.hex()}};
}

nlohmann::json row_to_json(const Trophy& t) {
    return {{"id", t.id}, {"name", t.name}, {"desc", t.desc}, {"icon", t.icon}};
}

}  // namespace veldar
