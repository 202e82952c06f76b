#pragma once
// The game binary's own options, after the platform has taken its own
// (--window, --fixed-dt, --frames, --headless, --screenshot, --script,
// --assets, --shaders, --bench, --no-vsync):
//
//   --data-dir DIR        where the profile and the patches live
//   --config-dir DIR      where the settings file lives
//   --seed N              seeds the one source of chance, so a script replays a run
//   --update-server URL   the update server (and --update-ca FILE for a private one)
//   --rules-setup FILE    JSON Lines of the rules console applied to the run
//
//   GameOptions game;
//   if (!take_game_options(options.extra, game, error)) { usage(error); return 2; }

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "profile/Settings.h"
#include "updates/UpdateManager.h"

namespace veldar {

struct GameOptions {
    std::filesystem::path data_dir;  // empty: the per-user data directory
    std::filesystem::path config_dir;  // empty: the per-user configuration directory
    std::optional<std::uint64_t> seed;
    std::filesystem::path rules_setup;
    UpdateOverrides updates;
    bool update_server_given = false;  // --update-server: the settings file does not count
};

// False with `error` set when an argument holds a control character (a NUL
// cut into it by a browser address, a newline, an escape): such an argument
// was not typed as one, and the part after it could choose a path or a server.
bool arguments_are_plain(int argc, const char* const* argv, std::string& error);

// Takes the game's options out of `args`; false with `error` set when a value
// is missing or malformed. What it does not know stays in `args`.
bool take_game_options(std::vector<std::string>& args, GameOptions& out, std::string& error);

// Where this run keeps the profile and patches: --data-dir, else the per-user
// data directory (empty when there is no home to put it in).
std::filesystem::path resolve_data_dir(const GameOptions& game);
// Where this run keeps its settings: --config-dir, else the per-user
// configuration directory.
std::filesystem::path resolve_config_dir(const GameOptions& game);
// The update server of this run: --update-server, else the settings' own,
// else the build's.
std::string resolve_update_server(const GameOptions& game, const Settings& settings);

// One line per option of the game, platform's included, headed by the
// program's name.
std::string game_usage(const std::string& program);

}  // namespace veldar
