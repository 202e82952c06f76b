// The game binary. The game screens are not built yet: `--has-game` says so
// (exit status 1) and `--showcase` opens the platform showcase.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/AllocationCounter.h"
#include "app/scenes/DevScenes.h"
#include "app/Showcase.h"
#include "platform/App.h"
#include "platform/FrameBench.h"
#include "services/UpdateManager.h"
#include "ui/Gallery.h"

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
    std::fprintf(stderr,
                 "%s\n"
                 "usage: veldar --showcase [--window WxH] [--fixed-dt S] [--frames N] [--headless]\n"
                 "              [--screenshot PATH] [--script FILE] [--assets DIR] [--bench N] [--bench-json PATH]\n"
                 "       veldar --screen NAME [--data-dir DIR] [--seed N] [the options above]\n"
                 "       veldar --screen list   names the development scenes\n"
                 "       veldar --has-game   exits 1 while the game screens do not exist\n",
                 problem.c_str());
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--version") {
            std::printf("veldar %s\n", veldar::UpdateManager::APP_VERSION);
            return 0;
        }
    std::string error;
    auto options = veldar::parse_app_options(argc, argv, error);
    if (!options) return usage(error);
    if (veldar::allocations_counted()) veldar::FrameBench::set_allocation_counter(&veldar::allocation_count);
    if (take_flag(options->extra, "--has-game")) return 1;
    if (take_flag(options->extra, "--gallery")) return veldar::run_gallery(*options);
    if (auto it = std::find(options->extra.begin(), options->extra.end(), "--screen"); it != options->extra.end()) {
        if (it + 1 == options->extra.end()) return usage("--screen needs a scene name (or list)");
        const std::string scene = *(it + 1);
        options->extra.erase(it, it + 2);
        return veldar::run_dev_scene(*options, scene);
    }
    const bool showcase = take_flag(options->extra, "--showcase");
    if (!options->extra.empty()) return usage("unknown argument: " + options->extra.front());
    if (!showcase) return usage("the game screens are not built yet; --showcase shows the platform");

    options->bench_label = "showcase";
    veldar::App app(*options);
    if (!app.start()) return 1;
    veldar::build_showcase(app.tree());
    return app.run();
}
