#pragma once
// The rules' whole state as JSON: the one serialisation of a run. The
// console prints it ("state"), overwrites single fields of it ("set"), and
// saves and loads it whole ("save_run", "load_run"); the game keeps it in the
// run file (RunKeeper). It holds every field of play, the flow flags, the
// state of the one source of chance and a copy of the profile's statistics.
//
//   json run = run_to_json(rules, profile, "1.0.0");   // {"format": 1, "content_version": ..., "state": {...}}
//   std::string why;
//   if (load_run(other_rules, other_profile, run, why) != RunRead::ok) ...

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "rules/GameManager.h"

namespace veldar {

// The state as one object. `with_card_index` adds the card index built from
// the content (all_cards_by_id, cards_by_chapter), which the console shows
// and a run file leaves out.
nlohmann::json state_to_json(const GameManager& gm, const SaveManager& save, bool with_card_index = true);

// Overwrites the named fields. Every field is checked before any is written:
// on a fault nothing changes and the message names the field.
bool set_state_fields(GameManager& gm, const nlohmann::json& fields, std::string& error);

// The run file's layout. A reader takes its own format and every older one;
// a newer one it leaves alone.
inline constexpr int RUN_FORMAT = 1;

nlohmann::json run_to_json(const GameManager& gm, const SaveManager& save, std::string_view content_version);

enum class RunRead { ok, newer_format, damaged };

// Whether `run` can be taken by these rules: every key present with its
// type, every id named by the content the rules were built with (cards,
// clubs, arcs, chapters, statuses, rivals, difficulty), every value in its
// range and the flags in a state the rules can reach. `why` says what is
// wrong; `phase`, when given, receives the phase the run stands in. Changes
// nothing.
RunRead check_run(const GameManager& gm, const nlohmann::json& run, std::string& why, Phase* phase = nullptr);

// check_run, then the whole state replaces the rules' (nothing when it fails)
// with the source of chance, and no event is raised. When the profile's
// statistics differ from the copy in the run, they are set back to it: an
// answer the profile counted after the run was last saved is undone, so the
// two never disagree on what was answered.
RunRead load_run(GameManager& gm, SaveManager& save, const nlohmann::json& run, std::string& why);

}  // namespace veldar
