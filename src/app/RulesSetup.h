#pragma once
// `veldar --rules-setup FILE`: puts a run in any state for a test or a
// designer. JSON Lines in the rules console's own protocol, "set" and call
// lines, each applied at its "at" game time (as in --script), or at once
// after start-up when it has none:
//
//   {"call": "create_manager", "args": ["Ada", "Yılmaz", "counter"]}
//   {"at": 9.5, "call": "set", "args": [{"pillars": {"fans": 1}}]}
//   {"at": 30, "call": "state"}
//
// Returns, errors and warnings of the calls are printed as the console prints them.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/RulesConsole.h"
#include "platform/SceneTree.h"

namespace veldar {

class RulesSetup {
public:
    // Reads the file; false with `error` naming the line when it cannot be
    // read or a line is not a console call with an optional "at".
    bool load(const std::filesystem::path& file, std::string& error);
    bool load_text(const std::string& text, std::string& error);

    // Runs the untimed lines now and the timed ones at their game time. The
    // console must live as long as the tree's timers may fire.
    void start(SceneTree& tree, RulesConsole& console);

    std::size_t size() const { return lines_.size(); }

private:
    struct Line {
        double at = -1;  // below 0: at once
        std::string text;
    };
    std::vector<Line> lines_;
};

}  // namespace veldar
