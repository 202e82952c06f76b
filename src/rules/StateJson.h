#pragma once
// The rules' whole state as JSON (the console's "state" call) and the reverse
// for the fields a script may overwrite (its "set" call).

#include <string>

#include <nlohmann/json.hpp>

#include "rules/GameManager.h"

namespace veldar {

nlohmann::json state_to_json(const GameManager& gm, const SaveManager& save);

// Overwrites the named fields. Every field is checked before any is written:
// on a fault nothing changes and the message names the field.
bool set_state_fields(GameManager& gm, const nlohmann::json& fields, std::string& error);

}  // namespace veldar
