// The state JSON. Sections: writing the state; "set" of single fields;
// reading a whole run (checks first, then one apply); the run file's wrapper.

#include "rules/StateJson.h"

#include <limits>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <vector>

#include "content/Card.h"
#include "content/MatchState.h"
#include "content/PillarSet.h"
#include "rules/StateJsonAccess.h"

namespace veldar {

using nlohmann::json;

namespace {

using Access = StateJsonAccess;

json pillar_flags(const std::array<bool, PILLAR_COUNT>& flags) {
    json out = json::array();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (flags[i]) out.push_back(PILLARS[i]);
    return out;
}

json optional_card(const Card* card) { return card ? json(*card) : json(nullptr); }

std::string hex64(std::uint64_t v) {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(v));
    return out;
}

}  // namespace

json state_to_json(const GameManager& gm, const SaveManager& save, bool with_card_index) {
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

    j["current_club"] = s.current_club ? row_to_json(*s.current_club) : json(nullptr);
    j["pillars"] = pillars_to_json(s.pillars);
    j["season"] = s.season;
    j["chapter_idx"] = s.chapter_idx;
    j["chapter_step"] = s.chapter_step;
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
    j["used_cards_this_season"] = Access::used_cards(gm);
    j["crisis_rescue_used"] = pillar_flags(s.crisis_rescue_used);
    j["peak_card_used"] = pillar_flags(s.peak_card_used);
    j["pending_special_card"] = optional_card(s.pending_special_card);

    if (with_card_index) {
        json ids = json::array();
        for (const Card& card : gm.database().get_cards())
            if (gm.find_indexed_card(card.id) == &card) ids.push_back(card.id);
        j["all_cards_by_id"] = ids;
        json pools = json::object();
        for (const auto& [chapter, pool] : gm.cards_by_chapter()) {
            json list = json::array();
            for (const Card* card : pool) list.push_back(card->id);
            pools[chapter] = list;
        }
        j["cards_by_chapter"] = pools;
    }

    j["current_card"] = optional_card(s.current_card);
    const auto& flow = Access::flow(gm);
    j["phase"] = phase_name(gm.phase());
    j["has_career"] = flow.has_career;
    j["is_running"] = flow.is_running;
    j["is_game_over"] = flow.is_game_over;
    j["is_awaiting_chapter_splash"] = flow.is_awaiting_chapter_splash;
    j["is_awaiting_season_choice"] = flow.is_awaiting_season_choice;
    j["in_matchday"] = s.in_matchday;
    j["current_match"] = s.current_match ? json(*s.current_match) : json(nullptr);
    j["match_event_line"] = s.match_event_line;
    j["match_event_scorer"] = scorer_name(s.match_event_scorer);

    json chance = json::array();
    for (std::uint64_t word : Access::random(gm).state()) chance.push_back(hex64(word));
    j["random"] = chance;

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

std::string range_text(Range r) { return "must be a whole number from " + std::to_string(r.lo) + " to " + std::to_string(r.hi); }

bool read_int(const json& v, int& out, Range range) {
    if (!v.is_number_integer()) return false;
    // An unsigned beyond the signed range reads as negative here, and is refused.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(range.hi)) return false;
    const auto n = v.get<long long>();
    if (n < range.lo || n > range.hi) return false;
    out = static_cast<int>(n);
    return true;
}

// Any whole number an int holds; the caller checks its own range.
bool read_int(const json& v, int& out) {
    return read_int(v, out, Range{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
}

// The whole numbers of a match object, checked before it is read.
bool match_numbers_in_range(const json& v, std::string& why) {
    const std::pair<const char*, Range> fields[] = {
        {"our_goals", GOALS_RANGE}, {"rival_goals", GOALS_RANGE}, {"phase", MATCH_PHASE_RANGE}, {"minute", MINUTE_RANGE}};
    int n = 0;
    for (const auto& [key, range] : fields)
        if (const auto it = v.find(key); it != v.end() && it->is_number_integer() && !read_int(*it, n, range))
            return why = std::string(key) + " " + range_text(range), false;
    if (const auto r = v.find("rival"); r != v.end() && r->is_object())
        if (const auto it = r->find("strength"); it != r->end() && it->is_number_integer() && !read_int(*it, n, STRENGTH_RANGE))
            return why = "rival strength " + range_text(STRENGTH_RANGE), false;
    return true;
}

bool read_strings(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    for (const auto& item : v) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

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
    auto int_field = [&](int GameState::*field, Range range) {
        int n = 0;
        if (!read_int(v, n, range)) return why = range_text(range), false;
        apply = [field, n](GameManager& g) { Access::state(g).*field = n; };
        return true;
    };
    auto bool_field = [&](bool GameState::*field) {
        if (!v.is_boolean()) return why = "must be true or false", false;
        const bool b = v.get<bool>();
        apply = [field, b](GameManager& g) { Access::state(g).*field = b; };
        return true;
    };
    auto flow_flag = [&](bool Access::Flow::*field) {
        if (!v.is_boolean()) return why = "must be true or false", false;
        const bool b = v.get<bool>();
        apply = [field, b](GameManager& g) { Access::flow(g).*field = b; };
        return true;
    };
    auto string_field = [&](std::string GameState::*field) {
        if (!v.is_string()) return why = "must be a string", false;
        std::string text = v.get<std::string>();
        apply = [field, text](GameManager& g) { Access::state(g).*field = text; };
        return true;
    };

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
    if (key == "is_running") return flow_flag(&Access::Flow::is_running);
    if (key == "is_game_over") return flow_flag(&Access::Flow::is_game_over);
    if (key == "is_awaiting_chapter_splash") return flow_flag(&Access::Flow::is_awaiting_chapter_splash);
    if (key == "is_awaiting_season_choice") return flow_flag(&Access::Flow::is_awaiting_season_choice);
    if (key == "in_matchday") return bool_field(&GameState::in_matchday);
    if (key == "cup_stage_reached") return string_field(&GameState::cup_stage_reached);
    if (key == "manager_first_name") return string_field(&GameState::manager_first_name);
    if (key == "manager_last_name") return string_field(&GameState::manager_last_name);

    if (key == "tactic_id") {
        if (!v.is_string()) return why = "must be a string", false;
        std::string id = v.get<std::string>();
        apply = [id](GameManager& g) { Access::set_tactic(g, id); };
        return true;
    }
    if (key == "pillars") {
        if (!v.is_object()) return why = "must be an object of pillar ids", false;
        PillarSet values = gm.state().pillars;
        for (const auto& [id, value] : v.items()) {
            int n = 0;
            if (!pillar_index(id)) return why = "unknown pillar " + id, false;
            if (!read_int(value, n, PILLAR_RANGE)) return why = id + " " + range_text(PILLAR_RANGE), false;
            values.set(id, n);
        }
        apply = [values](GameManager& g) { Access::state(g).pillars = values; };
        return true;
    }
    if (key == "current_club") {
        const Club* club = nullptr;
        if (v.is_string()) {
            club = gm.database().find_club(v.get<std::string>());
            if (!club) return why = "names no club", false;
        } else if (!v.is_null()) {
            return why = "must be a club id or null", false;
        }
        apply = [club](GameManager& g) { Access::state(g).current_club = club; };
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
        apply = [entries](GameManager& g) {
            auto& statuses = Access::state(g).active_statuses;
            statuses.clear();
            for (const auto& e : entries) statuses.set(e.id, e.turns);
        };
        return true;
    }
    if (key == "queued_arc_cards") {
        if (!v.is_array()) return why = "must be a list of {id, delay, target_chapter}", false;
        std::vector<ArcQueueEntry> entries;
        for (const auto& item : v) {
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
        apply = [entries](GameManager& g) {
            auto& queue = Access::state(g).queued_arc_cards;
            queue.clear();
            for (const auto& e : entries) queue.push(e.id, e.delay, e.target_chapter);
        };
        return true;
    }
    if (key == "started_arcs_this_season" || key == "used_cards_this_season") {
        std::vector<std::string> ids;
        if (!read_strings(v, ids)) return why = "must be a list of ids", false;
        if (key == "used_cards_this_season")
            apply = [ids](GameManager& g) { Access::set_used_cards(g, ids); };
        else
            apply = [ids](GameManager& g) { Access::state(g).started_arcs_this_season = ids; };
        return true;
    }
    if (key == "crisis_rescue_used" || key == "peak_card_used") {
        std::array<bool, PILLAR_COUNT> flags{};
        if (!read_pillar_flags(v, flags)) return why = "must be a list of pillar ids", false;
        const bool crisis = key == "crisis_rescue_used";
        apply = [flags, crisis](GameManager& g) {
            auto& s = Access::state(g);
            (crisis ? s.crisis_rescue_used : s.peak_card_used) = flags;
        };
        return true;
    }
    if (key == "chapter_schedule") {
        std::vector<std::string> names;
        if (!read_strings(v, names)) return why = "must be a list of step types", false;
        std::vector<StepType> steps;
        for (const auto& n : names) {
            const auto step = step_type_from_name(n);
            if (!step) return why = "unknown step type " + n, false;
            steps.push_back(*step);
        }
        apply = [steps](GameManager& g) { Access::state(g).chapter_schedule = steps; };
        return true;
    }
    if (key == "pending_special_card") {
        if (v.is_null()) {
            apply = [](GameManager& g) { Access::state(g).pending_special_card = nullptr; };
            return true;
        }
        Card card;
        if (!read_card(gm, v, card, why)) return false;
        apply = [card](GameManager& g) {
            auto& s = Access::state(g);
            s.pending_card_storage = card;
            s.pending_special_card = &s.pending_card_storage;
        };
        return true;
    }
    if (key == "current_card") {
        if (v.is_null()) {
            apply = [](GameManager& g) { Access::state(g).current_card = nullptr; };
            return true;
        }
        if (v.is_string()) {
            const std::string id = v.get<std::string>();
            if (!gm.find_indexed_card(id)) return why = "names no card", false;
            apply = [id](GameManager& g) { Access::set_current_card(g, std::string_view(id)); };
            return true;
        }
        Card card;
        if (!read_card(gm, v, card, why)) return false;
        apply = [card](GameManager& g) { Access::set_current_card(g, card); };
        return true;
    }
    if (key == "current_match") {
        if (v.is_null()) {
            apply = [](GameManager& g) { Access::state(g).current_match.reset(); };
            return true;
        }
        if (!v.is_object()) return why = "must be a match object or null", false;
        if (!match_numbers_in_range(v, why)) return false;
        MatchState match;
        from_json(v, match);
        apply = [match](GameManager& g) { Access::state(g).current_match = match; };
        return true;
    }
    why = "is not a field that can be set";
    return false;
}

}  // namespace

bool set_state_fields(GameManager& gm, const json& fields, std::string& error) {
    if (!fields.is_object()) {
        error = "set takes one object of field -> value";
        return false;
    }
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
    for (auto& step : steps) step(gm);
    return true;
}

namespace {

// Everything a run puts in, read and checked before any of it is applied.
struct RunState {
    Phase phase = Phase::no_career;
    std::string first_name, last_name, tactic_id;
    const Difficulty* difficulty = nullptr;
    int reputation = 2, seasons_completed = 0, career_cards = 0;
    std::vector<StoryLogEntry> diary;  // newest first

    const Club* club = nullptr;
    PillarSet pillars;
    int season = 1, chapter_idx = 0, chapter_step = 0;
    std::vector<StepType> schedule;
    int points = 0, league_pos = 9, wins = 0, draws = 0, losses = 0, league_matches = 0, season_cards = 0,
        win_streak = 0;
    bool cup_alive = true, cup_won = false;
    std::string cup_stage;

    std::vector<StatusEntry> statuses;
    std::vector<ArcQueueEntry> queue;
    std::vector<std::string> started_arcs, used_cards;
    std::array<bool, PILLAR_COUNT> crisis_used{}, peak_used{};
    const Card* pending = nullptr;

    const Card* current_content_card = nullptr;  // a content, crisis or peak card
    std::optional<Card> current_match_card;      // a match phase card, kept whole
    StateJsonAccess::Flow flow;
    bool in_matchday = false;
    std::optional<MatchState> match;
    std::string match_line;
    Scorer match_scorer = Scorer::none;
    Random::State chance{};
    ProfileData profile;
};

// Reads keys of one object; the first fault is kept with the key's name.
class Fields {
public:
    Fields(const json& object, std::string& why, std::string prefix = "") : o_(object), why_(why), prefix_(std::move(prefix)) {}

    const json* get(const char* key) {
        if (!o_.is_object()) return fail("", "must be an object"), nullptr;
        const auto it = o_.find(key);
        if (it == o_.end()) return fail(key, "is missing"), nullptr;
        return &*it;
    }
    bool whole(const char* key, int& out, int lo, int hi) {
        const json* v = get(key);
        if (!v) return false;
        if (!read_int(*v, out)) return fail(key, "must be a whole number");
        if (out < lo || out > hi) return fail(key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return true;
    }
    bool flag(const char* key, bool& out) {
        const json* v = get(key);
        if (!v) return false;
        if (!v->is_boolean()) return fail(key, "must be true or false");
        out = v->get<bool>();
        return true;
    }
    bool text(const char* key, std::string& out) {
        const json* v = get(key);
        if (!v) return false;
        if (!v->is_string()) return fail(key, "must be a string");
        out = v->get<std::string>();
        return true;
    }
    bool strings(const char* key, std::vector<std::string>& out) {
        const json* v = get(key);
        if (!v) return false;
        if (!read_strings(*v, out)) return fail(key, "must be a list of strings");
        return true;
    }
    bool fail(const std::string& key, const std::string& what) {
        if (why_.empty()) why_ = "\"" + prefix_ + key + "\" " + what;
        return false;
    }
    // A fault found inside a nested object, already worded with its key.
    bool pass_on(const std::string& nested_why) {
        if (why_.empty()) why_ = nested_why;
        return false;
    }

private:
    const json& o_;
    std::string& why_;
    std::string prefix_;
};

constexpr int MAX_COUNT = INT_MAX / 2;
constexpr int LAST_CHAPTER_INDEX = 4;
constexpr std::size_t MAX_SCHEDULE = 16;

bool read_diary(Fields& f, const json& list, std::vector<StoryLogEntry>& out) {
    if (!list.is_array() || list.size() > StoryLog::CAPACITY) return f.fail("career_story_log", "must be a list of at most 40 entries");
    std::string why;
    for (const auto& item : list) {
        Fields e(item, why, "career_story_log.");
        StoryLogEntry entry;
        std::string color;
        if (!e.whole("season", entry.season, 1, MAX_COUNT) || !e.text("chapter", entry.chapter) ||
            !e.text("tag", entry.tag) || !e.text("color", color) || !e.text("text", entry.text))
            return f.pass_on(why);
        const auto rgb = Rgb::parse(color);
        if (!rgb) return f.fail("career_story_log", "holds a colour that is not six hex digits");
        entry.color = *rgb;
        out.push_back(std::move(entry));
    }
    return true;
}

bool read_match(const GameManager& gm, Fields& f, const json& v, MatchState& m) {
    std::string why;
    Fields in(v, why, "current_match.");
    const json* rival = in.get("rival");
    if (!rival) return f.pass_on(why);
    Fields r(*rival, why, "current_match.rival.");
    int phase = 0;
    if (!r.text("id", m.rival.id) || !r.text("name", m.rival.name) || !r.whole("strength", m.rival.strength, 0, 1000) ||
        !r.flag("derby", m.rival.derby) || !in.whole("our_goals", m.our_goals, 0, 99) ||
        !in.whole("rival_goals", m.rival_goals, 0, 99) || !in.whole("phase", phase, 0, 2) ||
        !in.whole("minute", m.minute, 0, 130) || !in.flag("is_cup", m.is_cup) || !in.flag("is_derby", m.is_derby) ||
        !in.text("cup_stage_label", m.cup_stage_label) || !in.text("cup_code", m.cup_code))
        return f.pass_on(why);
    m.phase = phase;
    if (!gm.database().find_rival(m.rival.id)) return f.fail("current_match", "names no rival club \"" + m.rival.id + "\"");
    const auto code = step_type_from_name(m.cup_code);
    if (!code || *code == StepType::story) return f.fail("current_match", "has no match step as its cup_code");
    return true;
}

// A card on the table or waiting: content cards and the rules' crisis and
// peak cards by their id, match phase cards whole (they were built from the
// match and the source of chance, and cannot be built again).
bool read_card_slot(const GameManager& gm, Fields& f, const char* key, const json& v, bool allow_match,
                    RunState& out, const Card*& content) {
    content = nullptr;
    if (v.is_null()) return true;
    if (!v.is_object() || !v.contains("id") || !v["id"].is_string()) return f.fail(key, "must be a card or null");
    if (allow_match && v.contains("is_matchday") && v["is_matchday"] == true) {
        Card card;
        std::string why;
        if (!read_card(gm, v, card, why)) return f.fail(key, why);
        out.current_match_card = std::move(card);
        return true;
    }
    const std::string id = v["id"].get<std::string>();
    content = gm.find_indexed_card(id);
    if (!content) content = StateJsonAccess::special_card(gm, id);
    if (!content) return f.fail(key, "names no card \"" + id + "\"");
    if (!allow_match && !content->is_special()) return f.fail(key, "must be a crisis or peak card");
    return true;
}

bool read_random(Fields& f, const json* v, Random::State& out) {
    if (!v || !v->is_array() || v->size() != out.size()) return f.fail("random", "must be a list of four words");
    for (std::size_t i = 0; i < out.size(); ++i) {
        const json& word = (*v)[i];
        if (!word.is_string() || word.get<std::string>().size() != 16) return f.fail("random", "must hold 16 hex digits a word");
        const std::string text = word.get<std::string>();
        if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return f.fail("random", "must hold 16 hex digits a word");
        out[i] = std::stoull(text, nullptr, 16);
    }
    if (out == Random::State{}) return f.fail("random", "cannot be all zero");
    return true;
}

// Flags the rules can leave behind: a dismissal stops the season, a splash
// and a report belong to a running season, and every such phase has a club.
bool check_flow(Fields& f, const RunState& r, Phase phase) {
    const auto& fl = r.flow;
    if (!fl.has_career && (fl.is_running || fl.is_game_over)) return f.fail("has_career", "is false in a running career");
    if (fl.is_game_over && fl.is_running) return f.fail("is_game_over", "cannot stand with is_running");
    if (!fl.is_running && (fl.is_awaiting_season_choice || fl.is_awaiting_chapter_splash) && !fl.is_game_over)
        return f.fail("is_running", "is false while a splash or a report waits");
    if (fl.is_awaiting_chapter_splash && fl.is_awaiting_season_choice)
        return f.fail("is_awaiting_season_choice", "cannot stand with is_awaiting_chapter_splash");
    const bool in_season = phase == Phase::chapter_splash || phase == Phase::card || phase == Phase::season_report;
    if (in_season && !r.club) return f.fail("current_club", "is null in a running season");
    if (phase == Phase::card && !r.current_content_card && !r.current_match_card)
        return f.fail("current_card", "is null while a card is up");
    if (r.in_matchday && phase == Phase::card) {
        if (!r.match) return f.fail("current_match", "is null while a match is on");
        if (!r.current_match_card) return f.fail("current_card", "is not a match card while a match is on");
    }
    if (r.current_match_card && phase == Phase::card && !r.in_matchday)
        return f.fail("in_matchday", "is false under a match card");
    if (r.season < r.seasons_completed) return f.fail("season", "is below the seasons completed");
    if (r.season_cards > r.career_cards) return f.fail("season_cards_played", "is more than the career's answers");
    if (r.league_matches > r.wins + r.draws + r.losses) return f.fail("league_matches_played", "is more than the matches played");
    if (static_cast<std::size_t>(r.chapter_step) > r.schedule.size()) return f.fail("chapter_step", "is past the schedule");
    return true;
}

bool read_state(const GameManager& gm, const json& j, RunState& r, std::string& why) {
    const CardDatabase& db = gm.database();
    Fields f(j, why);
    if (!j.is_object()) return f.fail("state", "must be an object");

    std::string difficulty;
    if (!f.text("manager_first_name", r.first_name) || !f.text("manager_last_name", r.last_name) ||
        !f.text("tactic_id", r.tactic_id) || !f.text("difficulty", difficulty) ||
        !f.whole("career_reputation", r.reputation, 1, 5) ||
        !f.whole("career_seasons_completed", r.seasons_completed, 0, MAX_COUNT) ||
        !f.whole("career_cards_played", r.career_cards, 0, MAX_COUNT))
        return false;
    r.difficulty = db.find_difficulty(difficulty);
    if (!r.difficulty) return f.fail("difficulty", "names no difficulty \"" + difficulty + "\"");
    if (const json* diary = f.get("career_story_log"); !diary || !read_diary(f, *diary, r.diary)) return false;

    if (const json* club = f.get("current_club"); !club) {
        return false;
    } else if (!club->is_null()) {
        const json* id = club->is_object() && club->contains("id") ? &(*club)["id"] : club;
        if (!id->is_string()) return f.fail("current_club", "must be a club or null");
        r.club = db.find_club(id->get<std::string>());
        if (!r.club) return f.fail("current_club", "names no club \"" + id->get<std::string>() + "\"");
    }
    if (const json* pillars = f.get("pillars"); !pillars) {
        return false;
    } else {
        std::string pwhy;
        Fields p(*pillars, pwhy, "pillars.");
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            const std::string id(PILLARS[i]);
            if (!p.whole(id.c_str(), r.pillars[i], GameManager::PILLAR_MIN, GameManager::PILLAR_MAX))
                return f.pass_on(pwhy);
        }
        if (pillars->size() != PILLAR_COUNT) return f.fail("pillars", "must hold the four pillars only");
    }
    std::vector<std::string> steps;
    if (!f.whole("season", r.season, 1, MAX_COUNT) || !f.whole("chapter_idx", r.chapter_idx, 0, LAST_CHAPTER_INDEX) ||
        !f.whole("chapter_step", r.chapter_step, 0, static_cast<int>(MAX_SCHEDULE)) || !f.strings("chapter_schedule", steps))
        return false;
    if (steps.size() > MAX_SCHEDULE) return f.fail("chapter_schedule", "is longer than any chapter");
    for (const auto& name : steps) {
        const auto step = step_type_from_name(name);
        if (!step) return f.fail("chapter_schedule", "holds an unknown step \"" + name + "\"");
        r.schedule.push_back(*step);
    }
    if (!f.whole("points", r.points, 0, MAX_COUNT) || !f.whole("league_pos", r.league_pos, 1, 18) ||
        !f.whole("wins", r.wins, 0, MAX_COUNT) || !f.whole("draws", r.draws, 0, MAX_COUNT) ||
        !f.whole("losses", r.losses, 0, MAX_COUNT) || !f.whole("league_matches_played", r.league_matches, 0, MAX_COUNT) ||
        !f.whole("season_cards_played", r.season_cards, 0, MAX_COUNT) || !f.whole("win_streak", r.win_streak, 0, MAX_COUNT) ||
        !f.flag("cup_alive", r.cup_alive) || !f.text("cup_stage_reached", r.cup_stage) ||
        !f.flag("cup_won_this_season", r.cup_won))
        return false;

    if (const json* statuses = f.get("active_statuses"); !statuses) {
        return false;
    } else {
        if (!statuses->is_object()) return f.fail("active_statuses", "must be an object of status id -> turns");
        for (const auto& [id, turns] : statuses->items()) {
            int n = 0;
            if (!read_int(turns, n) || n < 1 || n > 99) return f.fail("active_statuses", "gives " + id + " no turns from 1 to 99");
            if (!db.find_status(id)) return f.fail("active_statuses", "names no status \"" + id + "\"");
            r.statuses.push_back({id, n});
        }
    }
    if (const json* queue = f.get("queued_arc_cards"); !queue) {
        return false;
    } else {
        if (!queue->is_array()) return f.fail("queued_arc_cards", "must be a list");
        std::string qwhy;
        for (const auto& item : *queue) {
            Fields q(item, qwhy, "queued_arc_cards.");
            ArcQueueEntry e;
            if (!q.text("id", e.id) || !q.whole("delay", e.delay, 0, QueuedCard::MAX_DELAY) ||
                !q.text("target_chapter", e.target_chapter))
                return f.pass_on(qwhy);
            if (!gm.find_indexed_card(e.id)) return f.fail("queued_arc_cards", "names no card \"" + e.id + "\"");
            if (!e.target_chapter.empty() &&
                std::find(CardDatabase::CHAPTER_IDS.begin(), CardDatabase::CHAPTER_IDS.end(), e.target_chapter) ==
                    CardDatabase::CHAPTER_IDS.end())
                return f.fail("queued_arc_cards", "names no chapter \"" + e.target_chapter + "\"");
            r.queue.push_back(std::move(e));
        }
    }
    if (!f.strings("started_arcs_this_season", r.started_arcs) || !f.strings("used_cards_this_season", r.used_cards))
        return false;
    for (const auto& arc : r.started_arcs)
        if (!db.story_arcs().find_arc(arc)) return f.fail("started_arcs_this_season", "names no arc \"" + arc + "\"");
    for (const auto& id : r.used_cards)
        if (!gm.find_indexed_card(id)) return f.fail("used_cards_this_season", "names no card \"" + id + "\"");
    for (auto [key, flags] : {std::pair{"crisis_rescue_used", &r.crisis_used}, {"peak_card_used", &r.peak_used}}) {
        const json* v = f.get(key);
        if (!v) return false;
        if (!read_pillar_flags(*v, *flags)) return f.fail(key, "must be a list of pillar ids");
    }
    if (const json* pending = f.get("pending_special_card");
        !pending || !read_card_slot(gm, f, "pending_special_card", *pending, false, r, r.pending))
        return false;
    if (const json* current = f.get("current_card");
        !current || !read_card_slot(gm, f, "current_card", *current, true, r, r.current_content_card))
        return false;

    if (!f.flag("has_career", r.flow.has_career) || !f.flag("is_running", r.flow.is_running) ||
        !f.flag("is_game_over", r.flow.is_game_over) ||
        !f.flag("is_awaiting_chapter_splash", r.flow.is_awaiting_chapter_splash) ||
        !f.flag("is_awaiting_season_choice", r.flow.is_awaiting_season_choice) || !f.flag("in_matchday", r.in_matchday))
        return false;
    if (const json* match = f.get("current_match"); !match) {
        return false;
    } else if (!match->is_null()) {
        MatchState m;
        if (!read_match(gm, f, *match, m)) return false;
        r.match = std::move(m);
    }
    // Only shown, never played: a run without them shows no line.
    std::string scorer = std::string(scorer_name(Scorer::none));
    if ((j.contains("match_event_line") && !f.text("match_event_line", r.match_line)) ||
        (j.contains("match_event_scorer") && !f.text("match_event_scorer", scorer)))
        return false;
    if (scorer == scorer_name(Scorer::us)) r.match_scorer = Scorer::us;
    else if (scorer == scorer_name(Scorer::rival)) r.match_scorer = Scorer::rival;
    else if (scorer != scorer_name(Scorer::none)) return f.fail("match_event_scorer", "must be \"us\", \"rival\" or \"none\"");
    if (!read_random(f, f.get("random"), r.chance)) return false;
    const json* profile = f.get("profile");
    if (!profile) return false;
    if (!profile->is_object()) return f.fail("profile", "must be an object");
    r.profile = profile_from_json(nlohmann::ordered_json(*profile));

    // The phase as GameManager::phase() reads it from the flags.
    Phase phase = Phase::card;
    if (r.flow.is_game_over) phase = Phase::dismissed;
    else if (!r.flow.is_running) phase = r.flow.has_career ? Phase::choosing_club : Phase::no_career;
    else if (r.flow.is_awaiting_chapter_splash) phase = Phase::chapter_splash;
    else if (r.flow.is_awaiting_season_choice) phase = Phase::season_report;
    r.phase = phase;
    return check_flow(f, r, phase);
}

void apply_state(GameManager& gm, RunState&& r) {
    GameState& s = Access::state(gm);
    s.manager_first_name = std::move(r.first_name);
    s.manager_last_name = std::move(r.last_name);
    Access::set_tactic(gm, std::move(r.tactic_id));
    Access::set_difficulty(gm, *r.difficulty);
    s.career_reputation = r.reputation;
    s.career_seasons_completed = r.seasons_completed;
    s.career_cards_played = r.career_cards;
    s.career_story_log.clear();
    for (auto it = r.diary.rbegin(); it != r.diary.rend(); ++it)
        s.career_story_log.push_front(it->season, it->chapter, it->tag, it->color, it->text);

    s.current_club = r.club;
    s.pillars = r.pillars;
    s.season = r.season;
    s.chapter_idx = r.chapter_idx;
    s.chapter_step = r.chapter_step;
    s.chapter_schedule = std::move(r.schedule);
    s.points = r.points;
    s.league_pos = r.league_pos;
    s.wins = r.wins;
    s.draws = r.draws;
    s.losses = r.losses;
    s.league_matches_played = r.league_matches;
    s.season_cards_played = r.season_cards;
    s.win_streak = r.win_streak;
    s.cup_alive = r.cup_alive;
    s.cup_stage_reached = std::move(r.cup_stage);
    s.cup_won_this_season = r.cup_won;

    s.active_statuses.clear();
    for (const auto& e : r.statuses) s.active_statuses.set(e.id, e.turns);
    s.queued_arc_cards.clear();
    for (const auto& e : r.queue) s.queued_arc_cards.push(e.id, e.delay, e.target_chapter);
    s.started_arcs_this_season = std::move(r.started_arcs);
    Access::set_used_cards(gm, r.used_cards);
    s.crisis_rescue_used = r.crisis_used;
    s.peak_card_used = r.peak_used;
    s.pending_special_card = r.pending;

    if (r.current_match_card) Access::set_current_card(gm, std::move(*r.current_match_card));
    else s.current_card = r.current_content_card;
    Access::flow(gm) = r.flow;
    s.in_matchday = r.in_matchday;
    s.current_match = std::move(r.match);
    s.match_event_line = std::move(r.match_line);
    s.match_event_scorer = r.match_scorer;
    Access::random(gm).set_state(r.chance);
    Access::settle(gm);
}

RunRead read_run(const GameManager& gm, const json& run, RunState& r, std::string& why) {
    why.clear();
    if (!run.is_object()) return why = "it is not a JSON object", RunRead::damaged;
    const auto format = run.find("format");
    if (format == run.end() || !format->is_number_integer()) return why = "it has no format number", RunRead::damaged;
    if (format->get<long long>() > RUN_FORMAT)
        return why = "it was written by a newer game (format " + format->dump() + ")", RunRead::newer_format;
    if (format->get<long long>() < 1) return why = "its format number is not one", RunRead::damaged;
    const auto state = run.find("state");
    if (state == run.end()) return why = "it holds no state", RunRead::damaged;
    if (!read_state(gm, *state, r, why)) return RunRead::damaged;
    return RunRead::ok;
}

}  // namespace

json run_to_json(const GameManager& gm, const SaveManager& save, std::string_view content_version) {
    return {{"format", RUN_FORMAT}, {"content_version", content_version}, {"state", state_to_json(gm, save, false)}};
}

RunRead check_run(const GameManager& gm, const json& run, std::string& why, Phase* phase) {
    RunState r;
    const RunRead result = read_run(gm, run, r, why);
    if (phase) *phase = r.phase;
    return result;
}

RunRead load_run(GameManager& gm, SaveManager& save, const json& run, std::string& why) {
    RunState r;
    const RunRead result = read_run(gm, run, r, why);
    if (result != RunRead::ok) return result;
    const ProfileData snapshot = r.profile;
    apply_state(gm, std::move(r));
    if (!SaveManager::same_statistics(save.data(), snapshot)) save.restore_statistics(snapshot);
    return RunRead::ok;
}

}  // namespace veldar
