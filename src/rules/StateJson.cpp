/*
 * Turns the live state of a GameManager into one JSON object, and writes chosen fields of such an
 * object back into it. The way out, state_to_json, reads the game state, the flow flags, the card
 * index and the profile without changing them. The way in, set_state_fields, works in two passes:
 * prepare checks a value and packs the write into an Apply closure, and the closures run once the
 * last field has passed. A refused field therefore leaves the game as it was, and the caller gets
 * a message that names it.
 */
#include "rules/StateJson.h"

#include <functional>
#include <vector>

#include "content/Card.h"
#include "content/MatchState.h"
#include "content/PillarSet.h"
#include "dev/GameManagerAccess.h"

namespace veldar {

using nlohmann::json;

namespace {

// The flags become a list of the ids that are set, in PILLARS order, so no flag set gives an empty
// list. read_pillar_flags reads the same form back.
json pillar_flags(const std::array<bool, PILLAR_COUNT>& flags) {
    json out = json::array();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (flags[i]) out.push_back(PILLARS[i]);
    return out;
}

// A null pointer is written as JSON null, which set takes back as "no card"; otherwise the whole
// card is written, not just its id.
json optional_card(const Card* card) { return card ? json(*card) : json(nullptr); }

}  // namespace

// The keys written here are the names prepare compares against, so renaming one means changing
// both places. Some of them are output only: prepare has no branch for difficulty,
// career_story_log, all_cards_by_id, cards_by_chapter or profile, and refuses them.
json state_to_json(const GameManager& gm, const SaveManager& save) {
    const GameState& s = gm.state();
    json j = json::object();
    j["manager_first_name"] = s.manager_first_name;
    j["manager_last_name"] = s.manager_last_name;
    j["tactic_id"] = s.tactic_id;
    j["difficulty"] = s.difficulty_id;
    j["career_reputation"] = s.career_reputation;
    j["career_seasons_completed"] = s.career_seasons_completed;
    j["career_cards_played"] = s.career_cards_played;
    j["career_story_log"] = s.career_story_log.to_vector();

    // The club goes out as its full table row, while set takes a club id or null for the same key.
    j["current_club"] = s.current_club ? row_to_json(*s.current_club) : json(nullptr);
    j["pillars"] = pillars_to_json(s.pillars);
    j["season"] = s.season;
    j["chapter_idx"] = s.chapter_idx;
    j["chapter_step"] = s.chapter_step;
    // Steps are written by name rather than by enum value, so reordering StepType does not change
    // what the output means.
    json schedule = json::array();
    for (StepType step : s.chapter_schedule) schedule.push_back(step_type_name(step));
    j["chapter_schedule"] = schedule;
    j["points"] = s.points;
    j["league_pos"] = s.league_pos;
    j["wins"] = s.wins;
    j["draws"] = s.draws;
    j["losses"] = s.losses;
    j["league_matches_played"] = s.league_matches_played;
    j["season_cards_played"] = s.season_cards_played;
    j["win_streak"] = s.win_streak;
    j["cup_alive"] = s.cup_alive;
    j["cup_stage_reached"] = s.cup_stage_reached;
    j["cup_won_this_season"] = s.cup_won_this_season;

    j["active_statuses"] = statuses_to_json(s.active_statuses.entries());
    j["queued_arc_cards"] = s.queued_arc_cards.to_vector();
    j["started_arcs_this_season"] = s.started_arcs_this_season;
    // The used cards are not read from GameState like their neighbours but through
    // GameManagerAccess, and set writes them by the same route.
    j["used_cards_this_season"] = GameManagerAccess::used_cards(gm);
    j["crisis_rescue_used"] = pillar_flags(s.crisis_rescue_used);
    j["peak_card_used"] = pillar_flags(s.peak_card_used);
    j["pending_special_card"] = optional_card(s.pending_special_card);

    // An id is listed only for the card object the index really points to. If two cards shared an
    // id, the index could resolve to just one of them, so the id would appear once and not twice.
    json ids = json::array();
    for (const Card& card : gm.database().get_cards())
        if (gm.find_indexed_card(card.id) == &card) ids.push_back(card.id);
    j["all_cards_by_id"] = ids;
    // Each chapter's pool is reduced to card ids, in the order the pool holds them.
    json pools = json::object();
    for (const auto& [chapter, pool] : gm.cards_by_chapter()) {
        json list = json::array();
        for (const Card* card : pool) list.push_back(card->id);
        pools[chapter] = list;
    }
    j["cards_by_chapter"] = pools;

    j["current_card"] = optional_card(s.current_card);
    // These four flags live in the manager's flow record, not in GameState; in_matchday below
    // comes from GameState again.
    const auto& flow = GameManagerAccess::flow(gm);
    j["is_running"] = flow.is_running;
    j["is_game_over"] = flow.is_game_over;
    j["is_awaiting_chapter_splash"] = flow.is_awaiting_chapter_splash;
    j["is_awaiting_season_choice"] = flow.is_awaiting_season_choice;
    j["in_matchday"] = s.in_matchday;
    j["current_match"] = s.current_match ? json(*s.current_match) : json(nullptr);

    j["profile"] = profile_to_json(save.data());
    return j;
}

namespace {

using Apply = std::function<void(GameManager&)>;

// What "set" accepts for each whole number: the ranges the rules reach in
// play, with room to spare, and far enough from the int range that the
// rules' own arithmetic on them (a match's +3, a season's +1, a step's
// index) cannot overflow.
struct Range {
    // Both ends are included: CHAPTER_RANGE takes 0 and 4 and refuses 5.
    int lo, hi;
};
constexpr Range SEASON_RANGE{1, 10'000};            // one season a step of a long script
constexpr Range COUNT_RANGE{0, 1'000'000};          // cards, matches, points of a career
constexpr Range REPUTATION_RANGE{1, 5};             // the rules clamp it to this
constexpr Range CHAPTER_RANGE{0, 4};                // five chapters a season
constexpr Range STEP_RANGE{0, 1'000};               // a chapter is a few dozen steps
constexpr Range LEAGUE_POS_RANGE{1, 18};            // the league's table
constexpr Range PILLAR_RANGE{0, 100};               // a live pillar
constexpr Range TURNS_RANGE{0, 1'000};              // status turns and queue delays count down by one
constexpr Range GOALS_RANGE{0, 1'000};              // a shoot-out adds one
constexpr Range MATCH_PHASE_RANGE{0, 2};            // two phases and the shoot-out
constexpr Range MINUTE_RANGE{0, 120};               // full time 90, a shoot-out 120
constexpr Range STRENGTH_RANGE{0, 1'000};           // rival strength, weighed against the club's

// The text has no subject, because callers put the name in front. A season of 0 ends up as: field
// "season" must be a whole number from 1 to 10000.
std::string range_text(Range r) { return "must be a whole number from " + std::to_string(r.lo) + " to " + std::to_string(r.hi); }

// Accepts only JSON integers, so 2.0 is refused although its value is whole. out is written only
// on success, which lets a caller keep its default when the read fails.
bool read_int(const json& v, int& out, Range range) {
    if (!v.is_number_integer()) return false;
    // An unsigned beyond the signed range reads as negative here, and is refused.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(range.hi)) return false;
    // The comparison is done in long long, before narrowing. Both bounds are ints, so a number
    // that passes them fits the cast below without loss.
    const auto n = v.get<long long>();
    if (n < range.lo || n > range.hi) return false;
    out = static_cast<int>(n);
    return true;
}

// The whole numbers of a match object, checked before it is read.
bool match_numbers_in_range(const json& v, std::string& why) {
    // Only integers are judged here. A missing key, or a value of another type, passes this check
    // and is left to from_json.
    const std::pair<const char*, Range> fields[] = {
        {"our_goals", GOALS_RANGE}, {"rival_goals", GOALS_RANGE}, {"phase", MATCH_PHASE_RANGE}, {"minute", MINUTE_RANGE}};
    int n = 0;
    // The returns use the comma operator: why is assigned first, then false is returned. A phase
    // of 3 gives "phase must be a whole number from 0 to 2". The value read into n is thrown away,
    // as only the verdict matters.
    for (const auto& [key, range] : fields)
        if (const auto it = v.find(key); it != v.end() && it->is_number_integer() && !read_int(*it, n, range))
            return why = std::string(key) + " " + range_text(range), false;
    if (const auto r = v.find("rival"); r != v.end() && r->is_object())
        if (const auto it = r->find("strength"); it != r->end() && it->is_number_integer() && !read_int(*it, n, STRENGTH_RANGE))
            return why = "rival strength " + range_text(STRENGTH_RANGE), false;
    return true;
}

// Appends to out and does not clear it, so callers pass an empty vector. On failure out may
// already hold the strings before the bad item, so it must not be used then. Repeated strings are
// kept.
bool read_strings(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    for (const auto& item : v) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

// Fills card from an object and reports only the first problem parse_card found. The card is bound
// to the database only after it parsed without problems, so on false it is unbound and must not be
// stored.
bool read_card(const GameManager& gm, const json& v, Card& card, std::string& why) {
    if (!v.is_object()) {
        why = "must be a card object";
        return false;
    }
    std::vector<std::string> problems;
    parse_card(v, card, problems);
    if (!problems.empty()) {
        why = problems.front();
        return false;
    }
    gm.database().bind(card);
    return true;
}

// The list replaces the whole set of flags: pillars it does not name become false, and an empty
// list clears them all. A repeated id does no harm, while one unknown id refuses the list.
bool read_pillar_flags(const json& v, std::array<bool, PILLAR_COUNT>& out) {
    std::vector<std::string> ids;
    if (!read_strings(v, ids)) return false;
    out.fill(false);
    for (const auto& id : ids) {
        const auto i = pillar_index(id);
        if (!i) return false;
        out[*i] = true;
    }
    return true;
}

// One settable field: reads the value, and on success returns how to apply it.
bool prepare(GameManager& gm, const std::string& key, const json& v, Apply& apply, std::string& why) {
    // The helpers capture by reference because they run at once, inside prepare. The closures they
    // store run later, when v and the locals are gone, so those hold the member pointer and the
    // checked value by copy.
    auto int_field = [&](int GameState::*field, Range range) {
        int n = 0;
        if (!read_int(v, n, range)) return why = range_text(range), false;
        apply = [field, n](GameManager& g) { GameManagerAccess::state(g).*field = n; };
        return true;
    };
    auto bool_field = [&](bool GameState::*field) {
        if (!v.is_boolean()) return why = "must be true or false", false;
        const bool b = v.get<bool>();
        apply = [field, b](GameManager& g) { GameManagerAccess::state(g).*field = b; };
        return true;
    };
    // Same as bool_field, but the member pointer belongs to Flow and the write goes through
    // GameManagerAccess::flow.
    auto flow_flag = [&](bool GameManagerAccess::Flow::*field) {
        if (!v.is_boolean()) return why = "must be true or false", false;
        const bool b = v.get<bool>();
        apply = [field, b](GameManager& g) { GameManagerAccess::flow(g).*field = b; };
        return true;
    };
    auto string_field = [&](std::string GameState::*field) {
        if (!v.is_string()) return why = "must be a string", false;
        std::string text = v.get<std::string>();
        apply = [field, text](GameManager& g) { GameManagerAccess::state(g).*field = text; };
        return true;
    };

    // Each key leads to one return, so a new settable field needs its own line here. Ranges are
    // checked field by field, not against other fields: chapter_step is not compared with the
    // length of chapter_schedule.
    if (key == "season") return int_field(&GameState::season, SEASON_RANGE);
    if (key == "career_reputation") return int_field(&GameState::career_reputation, REPUTATION_RANGE);
    if (key == "career_seasons_completed") return int_field(&GameState::career_seasons_completed, COUNT_RANGE);
    if (key == "career_cards_played") return int_field(&GameState::career_cards_played, COUNT_RANGE);
    if (key == "chapter_idx") return int_field(&GameState::chapter_idx, CHAPTER_RANGE);
    if (key == "chapter_step") return int_field(&GameState::chapter_step, STEP_RANGE);
    if (key == "points") return int_field(&GameState::points, COUNT_RANGE);
    if (key == "league_pos") return int_field(&GameState::league_pos, LEAGUE_POS_RANGE);
    if (key == "league_matches_played") return int_field(&GameState::league_matches_played, COUNT_RANGE);
    if (key == "wins") return int_field(&GameState::wins, COUNT_RANGE);
    if (key == "draws") return int_field(&GameState::draws, COUNT_RANGE);
    if (key == "losses") return int_field(&GameState::losses, COUNT_RANGE);
    if (key == "season_cards_played") return int_field(&GameState::season_cards_played, COUNT_RANGE);
    if (key == "win_streak") return int_field(&GameState::win_streak, COUNT_RANGE);
    if (key == "cup_alive") return bool_field(&GameState::cup_alive);
    if (key == "cup_won_this_season") return bool_field(&GameState::cup_won_this_season);
    if (key == "is_running") return flow_flag(&GameManagerAccess::Flow::is_running);
    if (key == "is_game_over") return flow_flag(&GameManagerAccess::Flow::is_game_over);
    if (key == "is_awaiting_chapter_splash") return flow_flag(&GameManagerAccess::Flow::is_awaiting_chapter_splash);
    if (key == "is_awaiting_season_choice") return flow_flag(&GameManagerAccess::Flow::is_awaiting_season_choice);
    if (key == "in_matchday") return bool_field(&GameState::in_matchday);
    if (key == "cup_stage_reached") return string_field(&GameState::cup_stage_reached);
    if (key == "manager_first_name") return string_field(&GameState::manager_first_name);
    if (key == "manager_last_name") return string_field(&GameState::manager_last_name);

    // The id is handed to set_tactic instead of being written straight to tactic_id; only its type
    // is checked here.
    if (key == "tactic_id") {
        if (!v.is_string()) return why = "must be a string", false;
        std::string id = v.get<std::string>();
        apply = [id](GameManager& g) { GameManagerAccess::set_tactic(g, id); };
        return true;
    }
    if (key == "pillars") {
        if (!v.is_object()) return why = "must be an object of pillar ids", false;
        // Starting from a copy of the current pillars makes this a partial update: naming one
        // pillar with 40 changes that one and keeps the others. The copy is stored whole when the
        // step runs.
        PillarSet values = gm.state().pillars;
        for (const auto& [id, value] : v.items()) {
            int n = 0;
            if (!pillar_index(id)) return why = "unknown pillar " + id, false;
            if (!read_int(value, n, PILLAR_RANGE)) return why = id + " " + range_text(PILLAR_RANGE), false;
            values.set(id, n);
        }
        apply = [values](GameManager& g) { GameManagerAccess::state(g).pillars = values; };
        return true;
    }
    if (key == "current_club") {
        // Null in the JSON leaves this pointer null, which takes the club away. An unknown id is
        // refused before anything is stored, so null never stands for a misspelt club.
        const Club* club = nullptr;
        if (v.is_string()) {
            club = gm.database().find_club(v.get<std::string>());
            if (!club) return why = "names no club", false;
        } else if (!v.is_null()) {
            return why = "must be a club id or null", false;
        }
        apply = [club](GameManager& g) { GameManagerAccess::state(g).current_club = club; };
        return true;
    }
    if (key == "active_statuses") {
        if (!v.is_object()) return why = "must be an object of status id -> turns", false;
        std::vector<StatusEntry> entries;
        for (const auto& [id, turns] : v.items()) {
            int n = 0;
            if (!read_int(turns, n, TURNS_RANGE)) return why = "turns of " + id + " " + range_text(TURNS_RANGE), false;
            entries.push_back({id, n});
        }
        // The object replaces the statuses in force, so one that is not named ends. They are set
        // in the order the JSON object iterates, which for nlohmann::json is sorted by key, not
        // the order the caller typed.
        apply = [entries](GameManager& g) {
            auto& statuses = GameManagerAccess::state(g).active_statuses;
            statuses.clear();
            for (const auto& e : entries) statuses.set(e.id, e.turns);
        };
        return true;
    }
    if (key == "queued_arc_cards") {
        if (!v.is_array()) return why = "must be a list of {id, delay, target_chapter}", false;
        std::vector<ArcQueueEntry> entries;
        for (const auto& item : v) {
            // The entry's own defaults cover absent keys: an item with only an id is queued with
            // delay 1 and an empty target_chapter, meaning any chapter.
            ArcQueueEntry e;
            if (!item.is_object() || !item.contains("id") || !item["id"].is_string())
                return why = "every entry needs a string id", false;
            e.id = item["id"].get<std::string>();
            if (item.contains("delay") && !read_int(item["delay"], e.delay, TURNS_RANGE))
                return why = "delay " + range_text(TURNS_RANGE), false;
            if (item.contains("target_chapter")) {
                if (!item["target_chapter"].is_string()) return why = "target_chapter must be a string", false;
                e.target_chapter = item["target_chapter"].get<std::string>();
            }
            entries.push_back(std::move(e));
        }
        // The old queue is dropped first, then the entries are pushed in list order, which is the
        // order they wait in.
        apply = [entries](GameManager& g) {
            auto& queue = GameManagerAccess::state(g).queued_arc_cards;
            queue.clear();
            for (const auto& e : entries) queue.push(e.id, e.delay, e.target_chapter);
        };
        return true;
    }
    if (key == "started_arcs_this_season" || key == "used_cards_this_season") {
        std::vector<std::string> ids;
        if (!read_strings(v, ids)) return why = "must be a list of ids", false;
        if (key == "used_cards_this_season")
            apply = [ids](GameManager& g) { GameManagerAccess::set_used_cards(g, ids); };
        else
            apply = [ids](GameManager& g) { GameManagerAccess::state(g).started_arcs_this_season = ids; };
        return true;
    }
    if (key == "crisis_rescue_used" || key == "peak_card_used") {
        std::array<bool, PILLAR_COUNT> flags{};
        if (!read_pillar_flags(v, flags)) return why = "must be a list of pillar ids", false;
        // One branch serves both keys; the closure keeps this bool to know which of the two arrays
        // to write.
        const bool crisis = key == "crisis_rescue_used";
        apply = [flags, crisis](GameManager& g) {
            auto& s = GameManagerAccess::state(g);
            (crisis ? s.crisis_rescue_used : s.peak_card_used) = flags;
        };
        return true;
    }
    if (key == "chapter_schedule") {
        std::vector<std::string> names;
        if (!read_strings(v, names)) return why = "must be a list of step types", false;
        std::vector<StepType> steps;
        // A single unknown name refuses the whole schedule, since dropping it would shift the
        // later steps against chapter_step.
        for (const auto& n : names) {
            const auto step = step_type_from_name(n);
            if (!step) return why = "unknown step type " + n, false;
            steps.push_back(*step);
        }
        apply = [steps](GameManager& g) { GameManagerAccess::state(g).chapter_schedule = steps; };
        return true;
    }
    if (key == "pending_special_card") {
        if (v.is_null()) {
            apply = [](GameManager& g) { GameManagerAccess::state(g).pending_special_card = nullptr; };
            return true;
        }
        Card card;
        if (!read_card(gm, v, card, why)) return false;
        apply = [card](GameManager& g) {
            auto& s = GameManagerAccess::state(g);
            // The card is copied into the state before the pointer is set. Pointing at the
            // captured card would dangle, because the closure is destroyed when set_state_fields
            // returns.
            s.pending_card_storage = card;
            s.pending_special_card = &s.pending_card_storage;
        };
        return true;
    }
    if (key == "current_card") {
        if (v.is_null()) {
            apply = [](GameManager& g) { GameManagerAccess::state(g).current_card = nullptr; };
            return true;
        }
        if (v.is_string()) {
            // A string means a card from the index, checked now so that a wrong id is reported
            // before any write. The closure owns the string, and the string_view made from it when
            // the step runs selects the overload that takes an id.
            const std::string id = v.get<std::string>();
            if (!gm.find_indexed_card(id)) return why = "names no card", false;
            apply = [id](GameManager& g) { GameManagerAccess::set_current_card(g, std::string_view(id)); };
            return true;
        }
        // A full card object need not be in the index; it is handed over by value through the
        // other overload.
        Card card;
        if (!read_card(gm, v, card, why)) return false;
        apply = [card](GameManager& g) { GameManagerAccess::set_current_card(g, card); };
        return true;
    }
    if (key == "current_match") {
        if (v.is_null()) {
            apply = [](GameManager& g) { GameManagerAccess::state(g).current_match.reset(); };
            return true;
        }
        if (!v.is_object()) return why = "must be a match object or null", false;
        // This must come before from_json, so that an out-of-range number is refused with its key
        // and range before it is converted.
        if (!match_numbers_in_range(v, why)) return false;
        // The match is built from a new MatchState, not from the running one, so nothing of the
        // current match is carried over.
        MatchState match;
        from_json(v, match);
        apply = [match](GameManager& g) { GameManagerAccess::state(g).current_match = match; };
        return true;
    }
    // Reached by unknown keys and by the output-only ones, so passing back the complete result of
    // state_to_json is refused.
    why = "is not a field that can be set";
    return false;
}

}  // namespace

// Returns false with error filled at the first bad field, and leaves error untouched on success.
// An empty object succeeds and changes nothing.
bool set_state_fields(GameManager& gm, const json& fields, std::string& error) {
    if (!fields.is_object()) {
        error = "set takes one object of field -> value";
        return false;
    }
    // The writes are collected here and not run in this loop. With a good season and a bad points
    // value, the season stays unchanged too.
    std::vector<Apply> steps;
    for (const auto& [key, value] : fields.items()) {
        Apply apply;
        std::string why;
        if (!prepare(gm, key, value, apply, why)) {
            error = "field \"" + key + "\" " + why;
            return false;
        }
        steps.push_back(std::move(apply));
    }
    // From here on nothing is refused: the values were checked above, and the steps run in the
    // order the fields were read.
    for (auto& step : steps) step(gm);
    return true;
}

}  // namespace veldar
