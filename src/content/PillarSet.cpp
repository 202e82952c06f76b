/*
 * Turns a PillarSet into a JSON object keyed by pillar id, and reads such an object back.
 */
#include "content/PillarSet.h"

#include <string>

#include <nlohmann/json.hpp>

namespace veldar {

nlohmann::json pillars_to_json(const PillarSet& set) {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) out[std::string(PILLARS[i])] = set[i];
    return out;
}

nlohmann::json deltas_to_json(const PillarSet& set) {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (set[i] != 0) out[std::string(PILLARS[i])] = set[i];
    return out;
}

// Writes only the pillars it finds, so the others keep what the caller put in out: {"fans": 60,
// "budget": 1.5} sets fans and leaves budget alone.
bool pillars_from_json(const nlohmann::json& json, PillarSet& out) {
    if (!json.is_object()) return false;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_number_integer()) continue;
        const auto i = pillar_index(key);
        if (i) out[*i] = value.get<int>();
    }
    return true;
}

}  // namespace veldar
