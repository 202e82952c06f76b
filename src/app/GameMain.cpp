/*
 * Turns the command line into an exit code. Arguments pass through stages: --version and --help,
 * the control character check, the platform's options, the program's own mode if it has one, then
 * the game's options and run_game. Later stages work on what earlier ones left in options->extra,
 * so their order matters. Bad arguments end in usage(), which writes to stderr and returns 2.
 */
#include "app/GameMain.h"

#include <cstdio>
#include <string>

#include "app/Game.h"
#include "app/GameOptions.h"
#include "updates/UpdateManager.h"

namespace veldar {

namespace {

void print_usage(const ProgramModes& modes, std::FILE* to) {
    std::fputs(game_usage(modes.name).c_str(), to);
    std::fputs(modes.usage, to);
}

int usage(const ProgramModes& modes, const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", modes.name, problem.c_str());
    print_usage(modes, stderr);
    return 2;
}

}  // namespace

int game_main(int argc, char** argv, const ProgramModes& modes) {
    // A pass of its own ahead of all parsing, so help and version are answered even when another
    // argument is malformed.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--version") {
            std::printf("%s %s\n", modes.name, UpdateManager::APP_VERSION);
            return 0;
        }
        if (a == "--help" || a == "-h") {
            print_usage(modes, stdout);
            return 0;
        }
    }
    std::string error;
    if (!arguments_are_plain(argc, argv, error)) return usage(modes, error);
    auto options = parse_app_options(argc, argv, error);
    if (!options) return usage(modes, error);
    if (options->bench_alloc_trace && !modes.traces_allocations)
        return usage(modes, "--bench-alloc-trace: this program does not count its allocations (veldar-dev does)");
    if (modes.run) {
        const std::optional<int> code = modes.run(*options, error);
        // The error is looked at before the code, so a mode that reports a problem gets the usage
        // text whatever it returned.
        if (!error.empty()) return usage(modes, error);
        if (code) return *code;
    }
    GameOptions game;
    if (!take_game_options(options->extra, game, error)) return usage(modes, error);
    // By now each stage has taken what it knows, so anything left belongs to none of them; the
    // first one is named.
    if (!options->extra.empty()) return usage(modes, "unknown option: " + options->extra.front());
    return run_game(*options, game);
}

}  // namespace veldar
