#include "app/GameOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/DataDirectory.h"
#include "updates/UpdateServerSetting.h"

namespace veldar {

namespace {

bool parse_seed(const std::string& text, std::uint64_t& seed) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    seed = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

}  // namespace

bool take_game_options(std::vector<std::string>& args, GameOptions& out, std::string& error) {
    // The update service reads its two options itself.
    out.update_server_given = names_update_server(args);
    out.updates = take_update_overrides(args);
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = a == "--data-dir" || a == "--seed" || a == "--rules-setup";
        if (!takes_value) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        if (a == "--data-dir") {
            out.data_dir = v;
        } else if (a == "--rules-setup") {
            out.rules_setup = v;
        } else {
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

std::string resolve_update_server(const GameOptions& game, const std::filesystem::path& data_dir) {
    UpdateOverrides chosen = game.updates;
    if (game.update_server_given) return chosen.server_url;
    std::string warning;
    apply_update_server_setting(chosen, data_dir, warning);
    if (!warning.empty()) std::fprintf(stderr, "veldar: %s\n", warning.c_str());
    return chosen.server_url;
}

std::string game_usage(const std::string& program) {
    char head[64];
    std::snprintf(head, sizeof head, "usage: %-27s opens the game\n", (program + " [options]").c_str());
    return head + std::string(
           "  --data-dir DIR        the profile and the stored patch (default: the per-user data directory)\n"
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
           "  --no-vsync            does not wait for the display between frames\n"
           "  --assets DIR          the packaged assets folder\n"
           "  --shaders DIR         the shaders folder\n"
           "  --version             prints the version\n"
           "  --help                this list\n");
}

}  // namespace veldar
