#pragma once
// Development scenes: `veldar-dev --screen NAME` opens one screen over the
// stadium background, in the portrait column, with data made by the real
// rules and content, and prints every event the screen announces as one JSON
// line on standard output ({"event": "setup_completed", "args": ["Ali",
// "Kaya", "counter"]}), so a script can check what the screen says.
// `veldar-dev --screen list` prints the names, one per line. The scene takes the
// platform's options (--window, --headless, --fixed-dt, --frames, --script,
// --screenshot) and its own: --data-dir DIR, the folder of the profile the
// screens read (without it, a fresh profile in memory), and --seed N for the
// chance behind the data (1 unless given).
//
// Adding scenes of your own: write a file beside this one, say
// ModalScenes.cpp, with one function that adds them to the registry:
//
//   void register_modal_scenes(DevSceneRegistry& scenes) {
//       scenes.add({"gameover-fans", "dismissed by the fans", [](SceneEnv& env) {
//           auto& modal = env.column.add<GameOverModal>(env.screens);
//           env.announce_on(modal.new_manager_requested, "new_manager_requested");
//           ... make the data with env.rules, then open the modal ...
//       }});
//   }
//
// then declare it below and call it in dev_scenes() (DevScenes.cpp): one
// line each. Every source file of this folder is built into veldar-dev.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "foundation/Signal.h"
#include "platform/App.h"
#include "rules/GameManager.h"
#include "profile/SaveManager.h"
#include "ui/screens/ScreenContext.h"

namespace veldar {

// What a scene builds with. Everything lives as long as the scene runs.
struct SceneEnv {
    SceneTree& tree;
    // The portrait column over the stadium (at most 720 wide, centred, full
    // height): screens go in here.
    Control& column;
    const CardDatabase& content;
    // The profile the screens read (--data-dir), which the rules write too.
    SaveManager& profile;
    // The rules, on that profile, for making realistic records.
    GameManager& rules;
    Random& random;
    ScreenContext& screens;
    // Runs when the accept key is pressed and nothing focused took it (what
    // the root controller does for the chapter splash).
    std::function<void()> on_accept;

    // Prints {"event": event, "args": args} as one line on standard output.
    void announce(std::string_view event, const nlohmann::json& args = nlohmann::json::array());

    // Announces every emission of `signal` under `event`, with its payload
    // as the arguments (strings, numbers and booleans as they are).
    template <typename... Args>
    void announce_on(Signal<Args...>& signal, std::string event) {
        connections.push_back(signal.connect([this, event](Args... args) {
            announce(event, nlohmann::json::array({nlohmann::json(args)...}));
        }));
    }
    std::vector<Connection> connections;
};

struct DevScene {
    std::string name;
    std::string summary;
    std::function<void(SceneEnv&)> open;
};

class DevSceneRegistry {
public:
    void add(DevScene scene) { scenes_.push_back(std::move(scene)); }
    const DevScene* find(std::string_view name) const;
    const std::vector<DevScene>& all() const { return scenes_; }

private:
    std::vector<DevScene> scenes_;
};

// Each group of scenes registers itself here.
void register_career_scenes(DevSceneRegistry& scenes);
void register_modal_scenes(DevSceneRegistry& scenes);

// Every scene of the game, in the order `--screen list` prints them.
const DevSceneRegistry& dev_scenes();

// `--screen NAME` with the platform's options; `extra` may hold --data-dir
// DIR and --seed N. Returns the exit code.
int run_dev_scene(AppOptions options, const std::string& name);

}  // namespace veldar
