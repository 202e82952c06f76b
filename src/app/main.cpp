// The game binary: the game itself, or one of the development scenes.

#include <algorithm>
#include <cstdio>
#include <string>

#include "dev/AllocationCounter.h"
#include "app/Game.h"
#include "app/GameOptions.h"
#include "dev/Showcase.h"
#include "dev/DevScenes.h"
#include "platform/App.h"
#include "platform/FrameBench.h"
#include "updates/UpdateManager.h"
#include "dev/Gallery.h"

namespace {

bool take_flag(std::vector<std::string>& args, const std::string& flag) {
    for (auto it = args.begin(); it != args.end(); ++it)
        if (*it == flag) {
            args.erase(it);
            return true;
        }
    return false;
}

int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "veldar: %s\n", problem.c_str());
    std::fputs(veldar::game_usage(), stderr);
    return 2;
}

int run_showcase(veldar::AppOptions options) {
    options.bench_label = "showcase";
    veldar::App app(options);
    if (!app.start()) return 1;
    veldar::build_showcase(app.tree());
    return app.run();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--version") {
            std::printf("veldar %s\n", veldar::UpdateManager::APP_VERSION);
            return 0;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(veldar::game_usage(), stdout);
            return 0;
        }
    }
    std::string error;
    if (!veldar::arguments_are_plain(argc, argv, error)) return usage(error);
    auto options = veldar::parse_app_options(argc, argv, error);
    if (!options) return usage(error);
    if (veldar::allocations_counted()) {
        veldar::FrameBench::set_allocation_counter(&veldar::allocation_count);
        veldar::register_allocation_tracer();
    }
    if (take_flag(options->extra, "--gallery")) return veldar::run_gallery(*options);
    if (auto it = std::find(options->extra.begin(), options->extra.end(), "--screen"); it != options->extra.end()) {
        if (it + 1 == options->extra.end()) return usage("--screen needs a scene name (or list)");
        const std::string scene = *(it + 1);
        options->extra.erase(it, it + 2);
        return veldar::run_dev_scene(*options, scene);
    }
    const bool showcase = take_flag(options->extra, "--showcase");
    if (showcase) {
        if (!options->extra.empty()) return usage("unknown option: " + options->extra.front());
        return run_showcase(*options);
    }
    veldar::GameOptions game;
    if (!veldar::take_game_options(options->extra, game, error)) return usage(error);
    if (!options->extra.empty()) return usage("unknown option: " + options->extra.front());
    return veldar::run_game(*options, game);
}
