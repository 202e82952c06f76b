#pragma once
// One fault found while reading content at start-up: which file, which card
// (or table row), which rule. A packaging error, reported before play begins.

#include <string>

namespace veldar {

struct ContentError {
    std::string file;     // virtual path, "assets/data/decks/first_half.json"
    std::string item;     // card id or table row id; "" for the file as a whole
    std::string rule;     // what is wrong, one sentence
    int line = 0;         // 1-based line in the file where the parser knows it; 0 when not

    // "assets/data/decks/first_half.json: fh_var_scandal: <rule>", with
    // ":<line>" after the file when known; just the rule when no file is named.
    std::string text() const {
        std::string out = file;
        if (line > 0) out += ":" + std::to_string(line);
        if (!item.empty()) out += ": " + item;
        if (!out.empty()) out += ": ";
        out += rule;
        return out;
    }
};

}  // namespace veldar
