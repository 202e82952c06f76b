#pragma once
// The rules as a line protocol: one JSON call a line in, every event, sound
// cue and return value as one JSON line out, in the order they happen.
//
//   in:  {"call": "commit_choice", "args": ["left"]}
//   out: {"event": "pillars_changed", "args": [{...}, {...}]}
//        {"sound": "play_sfx", "args": ["badge", -5.0, 1.05, 0.04]}
//        {"return": ...}            (operations that return something)
//        {"error": "..."}           (bad line, unknown call, wrong arguments)
//        {"warning": "..."}         (a call the rules take, with a fallback: an unknown club or tactic)
//
// "save_run" returns the whole run (and writes run.json in the data folder);
// "load_run" takes one, or reads that run.json, and returns the phase.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "rules/GameManager.h"
#include "rules/RecordingSoundCues.h"
#include "profile/SaveManager.h"

namespace veldar {

class RulesConsole {
public:
    // With `for_a_person`, events and sound cues are told in a line of Turkish
    // each instead of being printed as JSON.
    RulesConsole(const CardDatabase& db, SaveManager& save, Random& random, std::ostream& out,
                 bool for_a_person = false);
    // Drives rules that someone else owns and listens to (the game's, for
    // `veldar --rules-setup`): the same calls and "set", but only returns,
    // errors and warnings are printed; the owner hears the events.
    RulesConsole(GameManager& rules, const CardDatabase& db, SaveManager& save, Random& random, std::ostream& out);

    // The rules the console drives.
    GameManager& rules() { return gm_; }

    // Runs one input line; never throws.
    void handle_line(const std::string& line);
    // A readable view of the current card and the pillars, for a person.
    std::string render() const;
    static std::string help_text();

private:
    void print(const nlohmann::json& line);
    void print_tagged(std::string_view tag, std::string_view name, const nlohmann::json& args);
    void narrate(std::string_view event, const nlohmann::json& args);
    void call(const std::string& name, const nlohmann::json& args);
    void save_run();
    void load_run(const nlohmann::json* given);
    void error(const std::string& message) { print({{"error", message}}); }
    // A JSON line for a script, or a line of Turkish for a person.
    void warn(const std::string& message, const std::string& for_a_person);
    // Words typed by a person: "sol", "sağ", "devam", "imza toros_demir", ...
    bool handle_words(const std::string& line);

    const CardDatabase& db_;
    SaveManager& save_;
    Random& random_;
    std::ostream& out_;
    bool for_a_person_;
    RecordingSoundCues sound_;
    std::unique_ptr<GameManager> own_rules_;
    GameManager& gm_;
    std::vector<Connection> connections_;
};

}  // namespace veldar
