// veldar-rules: the rules service as a JSON Lines console, for scripts and
// tests (and, with --interactive, for a person at a terminal).

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "foundation/JsonLimits.h"
#include "rules/RulesConsole.h"
#include "content/CardDatabase.h"
#include "content/ContentReport.h"
#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "platform/os/DataFolderLock.h"
#include "profile/SaveManager.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: veldar-rules [--seed N] [--data-dir DIR] [--assets DIR] [--content-report] [--interactive]\n";
}

// The digit test comes first because strtoull alone accepts blanks and signs, and would turn "-1"
// into 18446744073709551615. A number too large, such as 18446744073709551616, gives false through
// errno; seed has been written by then, so use it only after true.
bool parse_seed(const std::string& text, std::uint64_t& seed) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    seed = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

}  // namespace

// Exit codes: 0 after a session, the help or a content report, 2 for bad arguments, 3 when the
// content does not load, 4 when the data folder is taken.
int main(int argc, char** argv) {
    std::optional<std::uint64_t> seed;
    std::optional<std::string> data_dir, assets_dir;
    bool report = false, interactive = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        // An option that needs a value but comes last matches no branch and ends in the usage text
        // with code 2.
        if (arg == "--seed" && has_value) {
            std::uint64_t value = 0;
            if (!parse_seed(argv[++i], value)) {
                std::cerr << "veldar-rules: --seed takes a whole number\n";
                return 2;
            }
            seed = value;
        } else if (arg == "--data-dir" && has_value) {
            data_dir = argv[++i];
        } else if (arg == "--assets" && has_value) {
            assets_dir = argv[++i];
        } else if (arg == "--content-report") {
            report = true;
        } else if (arg == "--interactive") {
            interactive = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else {
            usage(std::cerr);
            return 2;
        }
    }

    const veldar::DirectorySource source(assets_dir ? std::filesystem::path(*assets_dir) : veldar::default_assets_dir());
    std::vector<veldar::ContentError> errors;
    const auto db = veldar::CardDatabase::load(source, errors);
    if (!db) {
        std::cerr << "veldar-rules: the content in " << source.root().string() << " cannot be used:\n";
        for (const auto& e : errors) std::cerr << "  " << e.text() << "\n";
        if (errors.empty()) std::cerr << "  (no detail was given)\n";
        return 3;
    }
    // The report needs only the content, so it returns before the data folder is locked or a save
    // is loaded.
    if (report) {
        std::cout << veldar::content_report(*db);
        return 0;
    }

    const std::filesystem::path folder =
        data_dir ? std::filesystem::path(*data_dir) : veldar::SaveManager::default_data_dir();
    // One writer per data folder: with the game or another console on it,
    // this one says so and writes nothing.
    const veldar::DataFolderLock lock(folder);
    if (lock.taken_by_another()) {
        // The refusal is one JSON line on stdout, where scripts read. The replace handler is
        // needed because a folder name may hold bytes that are not UTF-8, on which dump throws by
        // default.
        std::cout << nlohmann::json{{"error", "the data folder " + folder.string() +
                                                  " is in use by the game or another console; nothing is written"}}
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
        return 4;
    }
    // A lock problem is only a warning; the session still runs.
    if (!folder.empty() && !lock.problem().empty()) std::cerr << "veldar-rules: " << lock.problem() << "; going on without the lock\n";
    veldar::SaveManager save(folder);
    save.load_save();
    veldar::Random random = seed ? veldar::Random(*seed) : veldar::Random();
    veldar::RulesConsole console(*db, save, random, std::cout, interactive);

    if (interactive) {
        // The prompt has no newline, so it needs the flush to show before the first read blocks.
        std::cout << veldar::RulesConsole::help_text() << "\n" << console.render() << "> " << std::flush;
    }
    for (std::string line; veldar::read_bounded_line(std::cin, line);) {
        console.handle_line(line);
        if (interactive) std::cout << console.render() << "> " << std::flush;
    }
    if (interactive) std::cout << "\n";
    return 0;
}
