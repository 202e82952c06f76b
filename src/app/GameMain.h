#pragma once
// The start of both programs, veldar and veldar-dev: --version and --help,
// the platform's options, then either one of the program's own modes or the
// game with its options. veldar has no modes of its own; veldar-dev adds the
// development scenes (src/dev/main.cpp).
//
//   int main(int argc, char** argv) { return veldar::game_main(argc, argv, {}); }

#include <functional>
#include <optional>
#include <string>

#include "platform/App.h"

namespace veldar {

struct ProgramModes {
    const char* name = "veldar";  // in --help and the messages
    const char* usage = "";       // the modes' lines of --help
    // Runs the mode the options name (taking its arguments out of
    // options.extra) and returns its exit code; nullopt runs the game. A
    // problem with the arguments comes back in `error`, shown with the usage.
    std::function<std::optional<int>(AppOptions& options, std::string& error)> run;
    // --bench-alloc-trace means something only where operator new is counted.
    bool traces_allocations = false;
};

int game_main(int argc, char** argv, const ProgramModes& modes);

}  // namespace veldar
