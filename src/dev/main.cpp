// veldar-dev: the game binary's options and start-up, plus what a player never
// needs: the --screen scenes, the gallery, the platform showcase, and the
// benchmark's allocation count and trace (this program's own operator new).

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameMain.h"
#include "dev/AllocationCounter.h"
#include "dev/DevScenes.h"
#include "dev/Gallery.h"
#include "dev/Showcase.h"
#include "platform/FrameBench.h"

namespace {

// Removes the first match only, so a repeated flag stays in args. Returning straight after the
// erase matters, since erase invalidates the iterator.
bool take_flag(std::vector<std::string>& args, const std::string& flag) {
    for (auto it = args.begin(); it != args.end(); ++it)
        if (*it == flag) {
            args.erase(it);
            return true;
        }
    return false;
}

// Takes the options by value, so the label set here does not reach the caller's copy. The scene is
// built only once start has succeeded.
int run_showcase(veldar::AppOptions options) {
    options.bench_label = "showcase";
    veldar::App app(options);
    if (!app.start()) return 1;
    veldar::build_showcase(app.tree());
    return app.run();
}

// Gives an exit code when a development mode was chosen, or nothing when none was. The order of
// the tests settles a mix: with --showcase --gallery the gallery runs, and --showcase stays in
// extra.
std::optional<int> run_dev_mode(veldar::AppOptions& options, std::string& error) {
    auto& extra = options.extra;
    if (take_flag(extra, "--gallery")) return veldar::run_gallery(options);
    if (auto it = std::find(extra.begin(), extra.end(), "--screen"); it != extra.end()) {
        // Without a value after --screen, it + 2 below would run past the end.
        if (it + 1 == extra.end()) {
            error = "--screen needs a scene name (or list)";
            return 2;
        }
        // Copied before the erase, which invalidates the iterator.
        const std::string scene = *(it + 1);
        extra.erase(it, it + 2);
        return veldar::run_dev_scene(options, scene);
    }
    if (take_flag(extra, "--showcase")) {
        // The flag is already taken out, so --showcase --foo stops here with --foo named.
        if (!extra.empty()) {
            error = "unknown option: " + extra.front();
            return 2;
        }
        return run_showcase(options);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (veldar::allocations_counted()) {
        veldar::FrameBench::set_allocation_counter(&veldar::allocation_count);
        veldar::register_allocation_tracer();
    }
    veldar::ProgramModes modes;
    modes.name = "veldar-dev";
    modes.usage =
        "development scenes:\n"
        "  --gallery             the widgets of play with real cards\n"
        "  --screen NAME         one screen over the stadium with real data (--screen list names them)\n"
        "  --showcase            the platform layer's sample scene\n"
        "  --bench-alloc-trace   the benchmark also prints where its frames allocated (top call stacks)\n";
    modes.run = run_dev_mode;
    modes.traces_allocations = true;  // the trace is empty where the count is not kept
    return veldar::game_main(argc, argv, modes);
}
