#pragma once
// One fault found while reading content at start-up: which file, which card
// (or table row), which rule. A packaging error, reported before play begins.

#include <string>

namespace veldar {

struct ContentError {
    std::string file;     // virtual path, "assets/data/decks/first_half.json"
    std::string item;     // card id or table row id; "" for the file as a whole
    std::string rule;     // what is wrong, one sentence

    // "assets/data/decks/first_half.json: fh_var_scandal: <rule>"
    std::string text() const {
        std::string out = file;
        if (!item.empty()) out += ": " + item;
        out += ": " + rule;
        return out;
    }
};

}  // namespace veldar
