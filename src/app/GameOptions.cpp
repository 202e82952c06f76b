/*
 * Reads the game's own command line options into GameOptions and settles which folders and update
 * server a run uses. arguments_are_plain checks the raw arguments, take_game_options then picks
 * out the known options and leaves the rest for the caller to judge, and the resolve functions
 * apply the order of precedence later, once the settings are at hand. An empty path in GameOptions
 * means the option was not given.
 */
#include "app/GameOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <algorithm>

#include "platform/os/DataDirectory.h"

namespace veldar {

namespace {

// Digits are checked first because strtoull alone would accept leading spaces and a sign, turning
// "-1" into 18446744073709551615. errno is cleared because strtoull sets it only on failure;
// 18446744073709551616 is one too large and is refused through it.
bool parse_seed(const std::string& text, std::uint64_t& seed) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    seed = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// The flag counts as given only when another argument follows it.
bool names_update_server(const std::vector<std::string>& args) {
    const auto flag = std::find(args.begin(), args.end(), "--update-server");
    return flag != args.end() && flag + 1 != args.end();
}

}  // namespace

bool arguments_are_plain(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as an empty argument, which passes.
        const std::string_view arg = argv[i] ? argv[i] : "";
        for (const char c : arg) {
            // Plain char may be signed, and the bytes of a UTF-8 letter would then be negative and
            // fall below 0x20; as unsigned values from 0x80 up they pass, so a path may hold such
            // letters.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02x", byte);
                // Gives the position and the byte's code, not the argument itself, so the control
                // character is not printed back to the terminal.
                error = "argument " + std::to_string(i) + " holds a control character (" + code + "); it is refused";
                return false;
            }
        }
    }
    return true;
}

// Builds the unknown arguments up in rest and puts them into args only on success. On failure, out
// may already hold the options read before the bad one. When an option is repeated, the last value
// stands.
bool take_game_options(std::vector<std::string>& args, GameOptions& out, std::string& error) {
    // The update service reads its two options itself.
    out.update_server_given = names_update_server(args);
    // Called after names_update_server, which has to see the flag while it is still in args.
    out.updates = take_update_overrides(args);
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = a == "--data-dir" || a == "--config-dir" || a == "--seed" || a == "--rules-setup";
        if (!takes_value) {
            rest.push_back(a);
            continue;
        }
        // An empty value is refused like a missing one, since an empty path would later read as
        // "not given".
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " needs a value";
            return false;
        }
        // Steps over the value so that it does not land in rest: "--seed 42 --x" sets the seed to
        // 42 and leaves only "--x".
        const std::string& v = args[++i];
        if (a == "--data-dir") {
            out.data_dir = v;
        } else if (a == "--config-dir") {
            out.config_dir = v;
        } else if (a == "--rules-setup") {
            out.rules_setup = v;
        } else {
            // Only --seed gets this far; another name added to takes_value needs its own branch
            // above, or its value would be parsed as a seed.
            std::uint64_t seed = 0;
            if (!parse_seed(v, seed)) {
                error = "--seed wants a whole number, e.g. --seed 42";
                return false;
            }
            out.seed = seed;
        }
    }
    args = std::move(rest);
    return true;
}

std::filesystem::path resolve_data_dir(const GameOptions& game) {
    return game.data_dir.empty() ? user_data_dir() : game.data_dir;
}

std::filesystem::path resolve_config_dir(const GameOptions& game) {
    return game.config_dir.empty() ? user_config_dir() : game.config_dir;
}

// The flag is tracked apart from the address because server_url alone does not tell whether it
// came from the command line. With the flag given, the settings' server is passed over; without
// it, server_url is used only when the settings name none.
std::string resolve_update_server(const GameOptions& game, const Settings& settings) {
    if (game.update_server_given || settings.update_server.empty()) return game.updates.server_url;
    return settings.update_server;
}

std::string game_usage(const std::string& program) {
    char head[64];
    // The name is padded to 27 characters, so the line takes 50 and fits the buffer. snprintf cuts
    // a longer one, which happens once the name with " [options]" passes 40 characters.
    std::snprintf(head, sizeof head, "usage: %-27s opens the game\n", (program + " [options]").c_str());
    return head + std::string(
           "  --data-dir DIR        the profile and the stored patch (default: the per-user data directory)\n"
           "  --config-dir DIR      the settings file (default: the per-user configuration directory)\n"
           "  --seed N              seeds the game's one source of chance, so a script replays the same run\n"
           "  --update-server URL   the update server (https://host), instead of settings.json's or the build's\n"
           "  --update-ca FILE      an extra certificate authority for that server\n"
           "  --rules-setup FILE    JSON Lines of the rules console (set and calls), each at its \"at\" game time\n"
           "  --window WxH          the window's size (a desktop window is otherwise held at 9:16)\n"
           "  --fixed-dt S          every frame advances exactly S seconds of game time\n"
           "  --frames N            quits after N frames\n"
           "  --headless            runs without a window or drawing\n"
           "  --screenshot PATH     writes the last frame as a PNG\n"
           "  --script FILE         JSON Lines of clicks, keys, drags, screenshots and tree dumps at game times\n"
           "  --bench N             measures N frames and prints the frame figures\n"
           "  --bench-warmup N      frames run before the measured ones (60 by default)\n"
           "  --bench-json PATH     also writes the benchmark's figures as one JSON line to PATH\n"
           "  --bench-frames PATH   also writes each measured frame's figures, a line a frame, to PATH\n"
           "  --no-vsync            does not wait for the display between frames\n"
           "  --assets DIR          the packaged assets folder\n"
           "  --shaders DIR         the shaders folder\n"
           "  --version             prints the version\n"
           "  --help                this list\n");
}

}  // namespace veldar
