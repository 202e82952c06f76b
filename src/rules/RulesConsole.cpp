/*
 * Reads one request a line, either JSON or typed words, and turns it into calls on a GameManager.
 * Both forms end in call(), which checks the arguments before it touches the rules and prints any
 * return value itself. When the console owns its rules, their signals and sound cues come back
 * through print_tagged(), which writes JSON for a script or hands events to narrate() for a
 * person. A console on borrowed rules connects to nothing and prints only its direct answers.
 * render() stands apart from this flow: it reads the current state and draws it as text.
 */
#include "rules/RulesConsole.h"

#include <sstream>

#include "foundation/JsonLimits.h"
#include "rules/StateJson.h"
#include "content/MatchState.h"
#include "content/PillarSet.h"
#include "rules/RulesRecords.h"

namespace veldar {

using nlohmann::json;

namespace {

// Appends to out as it goes, so a failure can leave the strings before the bad element behind:
// ["a", "b", 1] with count 3 returns false with "a" and "b" in out. A caller that tries again with
// the same vector has to clear it first.
bool string_args(const json& args, std::size_t count, std::vector<std::string>& out) {
    if (!args.is_array() || args.size() != count) return false;
    for (const auto& a : args) {
        if (!a.is_string()) return false;
        out.push_back(a.get<std::string>());
    }
    return true;
}

// handle_line turns a missing "args" into an empty list, so {"call": "state"} passes here just as
// "args": [] does.
bool no_args(const json& args) { return args.is_array() && args.empty(); }

// Lists just the pillars that change, in PILLAR_INFO order. Deltas of 5, 0, -3, 0 give the first
// name with "+5" and the third with "-3", joined by a comma; to_string brings the minus itself, so
// only the plus is added by hand. With no change at all the text is "etkisiz", never an empty
// bracket in render().
std::string effects_text(const CardDatabase& db, const PillarSet& deltas) {
    std::string out;
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        if (deltas[i] == 0) continue;
        if (!out.empty()) out += ", ";
        out += db.PILLAR_INFO()[i].name + " " + (deltas[i] > 0 ? "+" : "") + std::to_string(deltas[i]);
    }
    return out.empty() ? "etkisiz" : out;
}

}  // namespace

// The order of the members in the class matters here: sound_ has to exist before the GameManager
// that is given a reference to it, and own_rules_ before gm_ is bound to what it points at.
// Members are built in the order they are declared, whatever this list says, so moving them in the
// header would break this.
RulesConsole::RulesConsole(const CardDatabase& db, SaveManager& save, Random& random, std::ostream& out,
                           bool for_a_person)
    : db_(db),
      save_(save),
      random_(random),
      out_(out),
      for_a_person_(for_a_person),
      own_rules_(std::make_unique<GameManager>(db, save, sound_, random)),
      gm_(*own_rules_) {
    // Set once the GameManager is already built, so a cue played during its construction would be
    // kept in sound_.calls but not printed. Only play_sfx and duck_music carry values; the other
    // cues go out with an empty list.
    sound_.on_call = [this](const SoundCall& c) {
        json args = json::array();
        if (c.operation == "play_sfx") args = {c.key, c.volume_db, c.pitch_scale, c.jitter};
        else if (c.operation == "duck_music") args = {c.duck};
        print_tagged("sound", c.operation, args);
    };
    // Each handler below keeps its own copy of this lambda, and the copy holds the console's
    // address. The console therefore has to stay where it was built for as long as the connections
    // live.
    auto event = [this](const char* name, const json& args) { print_tagged("event", name, args); };
    connections_.push_back(gm_.club_signed.connect([event](HudSnapshot h) { event("club_signed", json::array({h})); }));
    connections_.push_back(gm_.chapter_started.connect([event](int idx, Chapter chapter, int season) {
        event("chapter_started", json::array({idx, row_to_json(chapter), season}));
    }));
    connections_.push_back(gm_.card_presented.connect([event](const Card& card) { event("card_presented", json::array({card})); }));
    connections_.push_back(gm_.pillars_changed.connect([event](PillarSet pillars, PillarSet changes) {
        event("pillars_changed", json::array({pillars_to_json(pillars), pillars_to_json(changes)}));
    }));
    connections_.push_back(
        gm_.matchday_started.connect([event](MatchState m) { event("matchday_started", json::array({m})); }));
    // The scorer and, below, the match result travel as names rather than enum numbers, so a
    // script does not depend on the order of the enumerators.
    connections_.push_back(gm_.matchday_updated.connect([event](MatchState m, std::string line, Scorer who) {
        event("matchday_updated", json::array({m, line, scorer_name(who)}));
    }));
    connections_.push_back(gm_.matchday_finished.connect(
        [event](MatchState m, MatchResult result, std::string summary) {
            event("matchday_finished", json::array({m, match_result_name(result), summary}));
        }));
    connections_.push_back(gm_.status_changed.connect(
        [event](StatusList statuses) { event("status_changed", json::array({statuses_to_json(statuses)})); }));
    connections_.push_back(gm_.season_summary_ready.connect(
        [event](SeasonReport report) { event("season_summary_ready", json::array({report})); }));
    connections_.push_back(
        gm_.trophy_unlocked.connect([event](Trophy trophy) { event("trophy_unlocked", json::array({row_to_json(trophy)})); }));
    connections_.push_back(gm_.game_over.connect([event](Ending ending, RunSummary summary, bool is_new) {
        event("game_over", json::array({row_to_json(ending), summary, is_new}));
    }));
}

// own_rules_ stays null and gm_ refers to the caller's object, which must outlive the console. No
// signal is connected and no cue hook is set, so print_tagged and narrate are not reached from
// here.
RulesConsole::RulesConsole(GameManager& rules, const CardDatabase& db, SaveManager& save, Random& random,
                           std::ostream& out)
    : db_(db), save_(save), random_(random), out_(out), for_a_person_(false), gm_(rules) {}

// dump() throws on text that is not valid UTF-8 unless told otherwise; the replace handler puts a
// substitute character there instead, so a bad byte in a name cannot end the session. The flush
// lets a reader at the other end of a pipe see each line at once.
void RulesConsole::print(const json& line) {
    out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out_.flush();
}

// The tag first, so a reader sees what the line is before its payload.
void RulesConsole::print_tagged(std::string_view tag, std::string_view name, const json& args) {
    // A person gets events only; sound cues are dropped here.
    if (for_a_person_) {
        if (tag == "event") narrate(name, args);
        return;
    }
    // The line is put together by hand because a json object sorts its keys, which would put
    // "args" ahead of "event" or "sound". The tag is written without escaping, so it has to be a
    // plain literal; the name goes through dump().
    const auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
    out_ << "{\"" << tag << "\":" << dump(std::string(name)) << ",\"args\":" << dump(args) << "}\n";
    out_.flush();
}

// A warning does not stop the call. It is sent before the rules run, so it stands ahead of the
// events that the fallback value then causes.
void RulesConsole::warn(const std::string& message, const std::string& for_a_person) {
    if (for_a_person_) {
        out_ << "⚠ " << for_a_person << "\n";
        out_.flush();
        return;
    }
    print({{"warning", message}});
}

// A blank line gets no answer at all. Any other line is checked for size and depth, parsed as
// JSON, and only when that fails read as typed words, so text that is valid JSON by itself, such
// as 12 or true, is never taken for a word.
void RulesConsole::handle_line(const std::string& line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    // Bounded before parsing: an endless line or one nested thousands deep
    // would cost the memory or the stack of everything that walks it.
    if (const auto problem = json_text_problem(line, MAX_JSON_LINE_BYTES)) return error("line " + *problem);
    // With exceptions turned off, a syntax error comes back as a discarded value, which is what
    // sends "sol" or "devam" on to handle_words.
    const json request = json::parse(line, nullptr, false);
    if (request.is_discarded()) {
        if (!handle_words(line)) error("not valid JSON");
        return;
    }
    // contains() has to come before request["call"]: on a const json, operator[] may not be used
    // with a key that is absent.
    if (!request.is_object() || !request.contains("call") || !request["call"].is_string()) {
        error("expected {\"call\": \"<operation>\", \"args\": [...]}");
        return;
    }
    // After this, call() can count on args being a list, and its branches check only the number
    // and type of the elements.
    const json args = request.contains("args") ? request["args"] : json::array();
    if (!args.is_array()) {
        error("\"args\" must be a list");
        return;
    }
    call(request["call"].get<std::string>(), args);
}

// The one place where operation names meet the rules, shared by JSON lines and typed words. A
// branch that finds its arguments wrong answers with an error and returns before anything in the
// run has changed, so a new operation should also check first and act afterwards.
void RulesConsole::call(const std::string& name, const json& args) {
    std::vector<std::string> s;
    const auto wrong = [&] { error("wrong arguments for " + name); };

    // Three strings are tried first, then four. The clear() between the tries drops whatever a
    // failed first try left in s, so that s[0] to s[3] line up with the arguments.
    if (name == "create_manager") {
        // The difficulty is optional: three names play "normal".
        if (!string_args(args, 3, s) && !(s.clear(), string_args(args, 4, s))) return wrong();
        if (s.size() == 3) s.emplace_back(NORMAL_DIFFICULTY);
        // The rules play an unknown tactic as the first one; a script should hear of it.
        if (!db_.find_tactic(s[2])) {
            // find_tactic only tells whether the id exists; get_tactic gives the row that stands
            // in for an unknown one, so the warning can name what will really be played. sign_club
            // does the same with clubs.
            const std::string& used = db_.get_tactic(s[2]).id;
            warn("create_manager: no tactic \"" + s[2] + "\", playing " + used,
                 "Uyarı: \"" + s[2] + "\" diye bir taktik yok, " + used + " oynanacak.");
        }
        if (!db_.find_difficulty(s[3]))
            warn("create_manager: no difficulty \"" + s[3] + "\", playing normal",
                 "Uyarı: \"" + s[3] + "\" diye bir zorluk yok, normal oynanacak.");
        gm_.create_manager(s[0], s[1], s[2], s[3]);
    } else if (name == "sign_club") {
        if (!string_args(args, 1, s)) return wrong();
        if (!db_.find_club(s[0])) {
            const std::string& used = db_.get_club(s[0]).id;
            warn("sign_club: no club \"" + s[0] + "\", signing " + used,
                 "Uyarı: \"" + s[0] + "\" diye bir kulüp yok, " + used + " ile imzalanıyor.");
        }
        gm_.sign_club(s[0]);
    } else if (name == "continue_at_current_club") {
        if (!no_args(args)) return wrong();
        gm_.continue_at_current_club();
    } else if (name == "proceed_after_chapter_splash") {
        if (!no_args(args)) return wrong();
        gm_.proceed_after_chapter_splash();
    } else if (name == "commit_choice") {
        if (!string_args(args, 1, s)) return wrong();
        // Like an answer in the wrong state, a word that names no side is ignored.
        if (const auto side = side_from_name(s[0])) gm_.commit_choice(*side);
    } else if (name == "get_hud_snapshot") {
        if (!no_args(args)) return wrong();
        print({{"return", gm_.get_hud_snapshot()}});
    } else if (name == "get_manager_profile") {
        if (!no_args(args)) return wrong();
        print({{"return", gm_.get_manager_profile()}});
    } else if (name == "get_danger_level") {
        if (!no_args(args)) return wrong();
        print({{"return", gm_.get_danger_level()}});
    } else if (name == "get_manager_full_name") {
        if (!no_args(args)) return wrong();
        print({{"return", gm_.get_manager_full_name()}});
    } else if (name == "state") {
        if (!no_args(args)) return wrong();
        print({{"return", state_to_json(gm_, save_)}});
    } else if (name == "set") {
        // The single argument holds the fields to change. When set_state_fields refuses them, the
        // reason it leaves in why becomes the error line; success prints nothing.
        if (args.size() != 1) return wrong();
        std::string why;
        if (!set_state_fields(gm_, args[0], why)) return error(why);
    } else if (name == "cards") {
        if (!no_args(args)) return wrong();
        print({{"return", db_.get_cards()}});
    } else if (name == "build_crisis_rescue_card") {
        if (!string_args(args, 1, s)) return wrong();
        print({{"return", db_.build_crisis_rescue_card(s[0])}});
    } else if (name == "build_peak_opportunity_card") {
        if (!string_args(args, 1, s)) return wrong();
        print({{"return", db_.build_peak_opportunity_card(s[0])}});
    } else if (name == "build_matchday_card") {
        // The index must be written as an integer: 1 is taken, 1.0 is refused. The card is built
        // with the console's own random_, the generator that the owning constructor also gives to
        // its rules, so draws made here come out of the same sequence.
        if (args.size() != 2 || !args[0].is_number_integer() || !args[1].is_object()) return wrong();
        MatchState match;
        from_json(args[1], match);
        print({{"return", db_.build_matchday_card(args[0].get<int>(), match, random_)}});
    } else {
        error("unknown call " + name);
    }
}

// Reads the arguments by position and key, exactly as the constructor's handlers and the to_json
// and row_to_json functions lay them out. Renaming a key such as "met_target" or "newspaper" means
// changing it here too, since a const lookup needs the key to exist. Events without a branch, such
// as card_presented and pillars_changed, print nothing.
void RulesConsole::narrate(std::string_view event, const json& args) {
    // dump() would put quotes around a string, so strings are taken out as they are and only other
    // values are dumped.
    const auto text = [](const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    if (event == "matchday_started") {
        out_ << "⚽ MAÇ GÜNÜ: " << text(args[0]["rival"]["name"]) << "\n";
    } else if (event == "matchday_updated" && !text(args[1]).empty()) {
        // The score is read from the match sent with the event, not from gm_. An update with an
        // empty line matches no branch and stays silent.
        out_ << "⚽ " << text(args[1]) << "  (" << args[0]["our_goals"] << " - " << args[0]["rival_goals"] << ")\n";
    } else if (event == "matchday_finished") {
        out_ << "🏁 " << text(args[2]) << "\n";
    } else if (event == "trophy_unlocked") {
        out_ << "🏆 " << text(args[0]["name"]) << ": " << text(args[0]["desc"]) << "\n";
    } else if (event == "season_summary_ready") {
        const json& r = args[0];
        out_ << "📋 SEZON " << r["season"] << " RAPORU: " << r["league_pos"] << ". sıra, " << r["points"] << " puan, "
             << "kupa: " << text(r["cup_result"]) << ", hedef " << (r["met_target"].get<bool>() ? "tuttu" : "tutmadı")
             << ", yönetim " << (r["board_offers_renewal"].get<bool>() ? "yeni sözleşme öneriyor" : "yolları ayırıyor")
             << "\n";
    } else if (event == "game_over") {
        out_ << "📰 " << text(args[0]["newspaper"]) << " — " << text(args[0]["subtitle"]) << "\n";
    }
    out_.flush();
}

// Builds the same argument lists a JSON line would carry and passes them to call(), so checks,
// warnings and fallbacks are shared. Words are compared exactly, with case; "sag" is there for
// keyboards without "ğ". Returns false for an unknown first word, and handle_line then reports the
// line as invalid JSON.
bool RulesConsole::handle_words(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<std::string> rest;
    for (std::string w; in >> w;) rest.push_back(w);
    if (word == "sol" || word == "left" || word == "l") call("commit_choice", {"left"});
    else if (word == "sağ" || word == "sag" || word == "right" || word == "r") call("commit_choice", {"right"});
    else if (word == "devam" || word == "next") call("proceed_after_chapter_splash", json::array());
    else if (word == "yenile" || word == "renew") call("continue_at_current_club", json::array());
    else if (word == "imza" || word == "sign") {
        // Exactly one word is taken as a club id. None, or more than one, lists the clubs to
        // choose from.
        if (rest.size() == 1) {
            call("sign_club", {rest[0]});
        } else {
            out_ << "Kulüpler / clubs:";
            for (const Club& club : db_.CLUBS()) out_ << "  " << club.id << " (" << club.name << ")";
            out_ << "\n";
        }
    } else if (word == "yeni" || word == "new") {
        // Missing names take the game's defaults; a missing tactic is the first
        // one and a missing difficulty "normal".
        if (rest.size() <= 4) {
            // Missing words become empty strings, so "yeni A B" turns into "A", "B", "", "" and
            // then gets the first tactic and the normal difficulty. More than four words cannot be
            // matched to the fields, and the choices are listed instead.
            rest.resize(4);
            if (rest[2].empty()) rest[2] = db_.TACTICS().front().id;
            if (rest[3].empty()) rest[3] = NORMAL_DIFFICULTY;
            call("create_manager", {rest[0], rest[1], rest[2], rest[3]});
        } else {
            out_ << "Taktikler / tactics:";
            for (const Tactic& tactic : db_.TACTICS()) out_ << "  " << tactic.id << " (" << tactic.name << ")";
            out_ << "\nZorluklar / difficulties:";
            for (const Difficulty& level : db_.DIFFICULTIES()) out_ << "  " << level.id << " (" << level.name << ")";
            out_ << "\n";
        }
    }
    else if (word == "durum" || word == "state") call("state", json::array());
    else return false;
    return true;
}

// Shows the Turkish words only, although handle_words takes English ones as well. The text is
// written by hand, so a command added there has to be added here too.
std::string RulesConsole::help_text() {
    return "Komutlar / commands: yeni [<ad> <soyad> <taktik> [<zorluk>]] | imza [<kulüp>] | devam | sol | sağ | yenile | durum"
           "  — ya da JSON satırı / or a JSON line: {\"call\": \"commit_choice\", \"args\": [\"left\"]}";
}

// Builds the view from top to bottom: club and season, pillars, statuses, the running match, then
// either the card or the words that lead on from the current phase. It changes nothing, so it can
// be called at any time.
std::string RulesConsole::render() const {
    const GameState& s = gm_.state();
    std::ostringstream o;
    o << "──────────────────────────────────────────\n";
    // Without a club this header is left out. chapter_step counts from 0, hence the + 1, and the
    // total is held to at least 1, so an empty schedule reads "1/1" on step 0 instead of "1/0".
    if (const Club* club = s.current_club)
        o << club->short_name << " • Sezon " << s.season << " • " << db_.get_chapter(s.chapter_idx).name << " ("
          << s.chapter_step + 1 << "/" << std::max<std::size_t>(1, s.chapter_schedule.size()) << ")"
          << " • " << s.points << " puan, " << s.league_pos << ". sıra\n";
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        o << (i ? " | " : "") << db_.PILLAR_INFO()[i].name << " " << s.pillars[i];
    o << "\n";
    if (!s.active_statuses.empty()) {
        o << "Durumlar:";
        for (const auto& st : s.active_statuses.entries()) {
            // A status the database does not know is shown by its id.
            const StatusDef* def = db_.find_status(st.id);
            o << " " << (def ? def->name : st.id) << " (" << st.turns << ")";
        }
        o << "\n";
    }
    const Phase phase = gm_.phase();
    // in_matchday alone is not enough: the score is read through current_match, so that has to be
    // set as well.
    if (phase == Phase::card && s.in_matchday && s.current_match)
        o << "MAÇ: " << s.current_match->our_goals << " - " << s.current_match->rival_goals << " "
          << s.current_match->rival.name << " (" << s.current_match->minute << "')\n";
    // The phases without a card are handled first, each with the words that move the run on.
    // current_card is looked at only after them, so a card still held during a season report or a
    // dismissal is not offered for an answer.
    if (phase == Phase::dismissed) o << "GÖREVDEN ALINDIN. (imza <kulüp> ya da yeni <ad> <soyad> <taktik>)\n";
    else if (phase == Phase::season_report) o << "SEZON BİTTİ. (yenile ya da imza <kulüp>)\n";
    else if (phase == Phase::chapter_splash) o << "BÖLÜM: " << db_.get_chapter(s.chapter_idx).full_title << " (devam)\n";
    else if (phase == Phase::no_career || phase == Phase::choosing_club) o << "Kulüp yok. (imza <kulüp>)\n";
    else if (const Card* card = s.current_card) {
        const Character& who = db_.get_character(card->character);
        o << who.name << " — " << who.role << "\n  " << card->text << "\n";
        // The effects are those for the manager's own tactic, so the same card can show other
        // numbers in another run.
        o << "  ◀ sol: " << card->left.label << "  [" << effects_text(db_, card->left.deltas_for(s.tactic_id)) << "]\n";
        o << "  ▶ sağ: " << card->right.label << "  [" << effects_text(db_, card->right.deltas_for(s.tactic_id)) << "]\n";
    }
    return o.str();
}

}  // namespace veldar
