// veldar-sim: plays many careers headless and prints the balance figures.

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "Simulator.h"
#include "content/CardDatabase.h"
#include "foundation/ResourceSource.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: veldar-sim [--careers N] [--seed S] [--club ID|all] [--tactic ID|all]\n"
           "                  [--policy random|greedy|careful] [--difficulty ID] [--seasons N] [--threads N]\n"
           "                  [--assets DIR] [--json]\n";
}

// Nineteen digits is the limit because the largest such number, 9999999999999999999, still fits in
// 64 bits, so strtoull cannot overflow and errno need not be checked. Longer text is refused,
// leading zeros included. On false, out is untouched.
bool whole(const char* text, std::uint64_t& out) {
    const std::string s = text;
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 19) return false;
    out = std::strtoull(text, nullptr, 10);
    return true;
}

}  // namespace

// Exit codes: 0 for figures or help, 2 for bad arguments or ids that the content does not have, 3
// when the content does not load.
int main(int argc, char** argv) {
    veldar::SimConfig config;
    std::string club = "all", tactic = "all";
    std::optional<std::string> assets;
    bool as_json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint64_t n = 0;
        // The options without a value are handled first, so that they also work as the last
        // argument; from here on, each option takes the argument after it.
        if (arg == "--json") {
            as_json = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        if (!value) {
            usage(std::cerr);
            return 2;
        }
        ++i;
        // A value that fails its test falls through the whole chain to the error at the end, so
        // "--seasons 0" is reported as a bad option and not ignored. A thread count of 0 passes.
        if (arg == "--careers" && whole(value, n)) config.careers = n;
        else if (arg == "--seed" && whole(value, n)) config.seed = n;
        else if (arg == "--seasons" && whole(value, n) && n >= 1 && n <= 1000) config.seasons = static_cast<int>(n);
        else if (arg == "--threads" && whole(value, n) && n <= 1024) config.threads = static_cast<unsigned>(n);
        else if (arg == "--club") club = value;
        else if (arg == "--tactic") tactic = value;
        else if (arg == "--assets") assets = value;
        else if (arg == "--policy" && std::string(value) == "random") config.policy = veldar::Policy::random;
        else if (arg == "--policy" && std::string(value) == "greedy") config.policy = veldar::Policy::greedy;
        else if (arg == "--policy" && std::string(value) == "careful") config.policy = veldar::Policy::careful;
        else if (arg == "--difficulty") config.difficulty = value;
        else {
            std::cerr << "veldar-sim: bad option " << arg << " " << value << "\n";
            usage(std::cerr);
            return 2;
        }
    }

    const veldar::DirectorySource source(assets ? std::filesystem::path(*assets) : veldar::default_assets_dir());
    std::vector<veldar::ContentError> errors;
    const auto db = veldar::CardDatabase::load(source, errors);
    if (!db) {
        std::cerr << "veldar-sim: the content in " << source.root().string() << " cannot be used:\n";
        for (const auto& e : errors) std::cerr << "  " << e.text() << "\n";
        return 3;
    }

    // The lists follow content order. An unknown id matches nothing and leaves its list empty,
    // which is how the check further down notices it.
    for (const auto& c : db->CLUBS())
        if (club == "all" || club == c.id) config.clubs.push_back(c.id);
    for (const auto& t : db->TACTICS())
        if (tactic == "all" || tactic == t.id) config.tactics.push_back(t.id);
    // Ids can be checked only now, because the valid ones come from the loaded content.
    if (!db->find_difficulty(config.difficulty)) {
        std::cerr << "veldar-sim: no difficulty \"" << config.difficulty << "\" in the content\n";
        return 2;
    }
    if (config.clubs.empty() || config.tactics.empty()) {
        std::cerr << "veldar-sim: no club \"" << club << "\" or no tactic \"" << tactic << "\" in the content\n";
        return 2;
    }

    const veldar::SimResult result = veldar::simulate(*db, config);
    // The figures go to stdout and the closing time line to stderr, so piped JSON stays parseable.
    if (as_json) std::cout << veldar::result_json(*db, result).dump(1, '\t') << "\n";
    else std::cout << veldar::result_table(*db, result);
    std::cerr << "veldar-sim: " << result.config.careers << " careers in " << result.seconds << " s\n";
    return 0;
}
