/*
 * Converts a match to and from JSON under the same keys, so from_json can take back what to_json
 * writes. Writing puts out the whole state; reading starts from a default state and passes each
 * key through take, which copies a value only when its JSON type fits.
 */
#include "content/MatchState.h"

#include <nlohmann/json.hpp>

namespace veldar {

using nlohmann::json;

void to_json(json& out, const MatchState& m) {
    out = json{{"rival", {{"id", m.rival.id}, {"name", m.rival.name}, {"strength", m.rival.strength}, {"derby", m.rival.derby}}},
               {"our_goals", m.our_goals},
               {"rival_goals", m.rival_goals},
               {"phase", m.phase},
               {"minute", m.minute},
               {"is_cup", m.is_cup},
               {"is_derby", m.is_derby},
               {"cup_stage_label", m.cup_stage_label},
               {"cup_code", m.cup_code}};
}

namespace {
// check points to one of json's type tests. Running it before get keeps a mismatched value from
// raising a type error: "minute": "30" is a string, so minute stays 24.
template <typename T, typename Check>
void take(const json& in, const char* key, T& out, Check check) {
    const auto it = in.find(key);
    if (it != in.end() && ((*it).*check)()) out = it->template get<T>();
}
}  // namespace

void from_json(const json& in, MatchState& m) {
    // Reset first, so nothing of an earlier match survives when a key is absent.
    m = MatchState{};
    if (!in.is_object()) return;
    if (const auto r = in.find("rival"); r != in.end() && r->is_object()) {
        take(*r, "id", m.rival.id, &json::is_string);
        take(*r, "name", m.rival.name, &json::is_string);
        take(*r, "strength", m.rival.strength, &json::is_number_integer);
        take(*r, "derby", m.rival.derby, &json::is_boolean);
    }
    take(in, "our_goals", m.our_goals, &json::is_number_integer);
    take(in, "rival_goals", m.rival_goals, &json::is_number_integer);
    take(in, "phase", m.phase, &json::is_number_integer);
    take(in, "minute", m.minute, &json::is_number_integer);
    take(in, "is_cup", m.is_cup, &json::is_boolean);
    take(in, "is_derby", m.is_derby, &json::is_boolean);
    take(in, "cup_stage_label", m.cup_stage_label, &json::is_string);
    take(in, "cup_code", m.cup_code, &json::is_string);
}

}  // namespace veldar
