/*
 * Turns a JSON Lines text into a list of console calls, then hands them to the console at once or
 * through the tree's timers. Loading checks only the shape of a line; whether the call itself
 * makes sense is left to the console when it runs.
 */
#include "app/RulesSetup.h"

#include "foundation/JsonLimits.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace veldar {

bool RulesSetup::load(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!read_bounded_file(file, MAX_JSON_LINES_FILE_BYTES, text, error)) return false;
    if (!load_text(text, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

bool RulesSetup::load_text(const std::string& text, std::string& error) {
    lines_.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped after the count, so an error still names the line as an editor
        // shows it.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const auto where = "line " + std::to_string(number) + ": ";
        if (const auto problem = json_text_problem(line, MAX_JSON_LINE_BYTES)) {
            error = where + "the line is " + *problem;
            return false;
        }
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("call") || !j["call"].is_string()) {
            error = where + "wants {\"call\": \"<operation>\", \"args\": [...]} with an optional \"at\"";
            return false;
        }
        Line l;
        if (j.contains("at")) {
            // A negative time is refused because start() takes a value below 0 as "no time given".
            if (!j["at"].is_number() || j["at"].get<double>() < 0) {
                error = where + "\"at\" wants seconds of game time";
                return false;
            }
            l.at = j["at"].get<double>();
        }
        l.text = line;
        lines_.push_back(std::move(l));
    }
    return true;
}

void RulesSetup::start(SceneTree& tree, RulesConsole& console) {
    for (const Line& l : lines_) {
        if (l.at < 0) {
            console.handle_line(l.text);
            continue;
        }
        // "at" counts from the tree's zero, while the timer wants a delay: 9.5 at time 2 waits
        // 7.5, and at time 12 it waits 0. The text is copied, so the timer needs only the console
        // to stay alive.
        tree.after(std::max(0.0, l.at - tree.time()), [&console, text = l.text] { console.handle_line(text); });
    }
}

}  // namespace veldar
