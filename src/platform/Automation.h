#pragma once
// Scripted input for tests and checks: JSON Lines, one action per line, each
// at a time of game time.
//
//   {"at": 0.5, "click": "PlayButton"}
//   {"at": 1.0, "drag": {"node": "SwipeCard", "dx": 160, "dy": 0, "duration": 0.3}}
//   {"at": 1.5, "key": "accept"}                  (or "left", "right", "escape", "w": key_from_name)
//   {"at": 2.0, "type": {"node": "NameInput", "text": "Fatih"}}
//   {"at": 2.5, "hover": "CodexButton"}  {"at": 2.6, "unhover": "CodexButton"}
//   {"at": 3.0, "screenshot": "out.png"}  {"at": 3.0, "dump": "tree.json"}
//   {"at": 4.0, "quit": true}
//
// A step acts on the first *visible* node of its name (two modals built once
// may each hold a close button; only the one showing is meant). A step that
// names no visible node, or a malformed line, is reported on stderr and makes
// the run exit non-zero at its end. Debug builds also warn, once a name, when
// two nodes of that name show at the same time: the script could not tell
// which one it meant.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/SceneTree.h"

namespace veldar {

class ScriptRunner {
public:
    // Hooks the runner needs from the app.
    std::function<bool(const std::string&)> screenshot;  // false when it failed
    std::function<void()> quit;

    // Parses the script; false (and errors counted) for an unreadable file.
    bool load_file(const std::string& path);
    bool load_text(const std::string& text);

    // Runs every action due at the tree's current time; drags advance a step.
    void step(SceneTree& tree);
    bool done() const { return next_ >= actions_.size() && !drag_.active; }
    int errors() const { return errors_; }
    // Steps not yet run.
    std::size_t pending() const { return actions_.size() - next_; }

#ifdef NDEBUG
    bool warn_duplicate_names = false;
#else
    bool warn_duplicate_names = true;
#endif

private:
    struct Action {
        double at = 0;
        nlohmann::json body;
        int line = 0;
    };
    struct Drag {
        bool active = false;
        Vec2 start, delta;
        double t0 = 0, duration = 0;
    };
    void run(SceneTree& tree, const Action& a);
    Control* visible_node(SceneTree& tree, const nlohmann::json& name, const Action& a);
    void fail(const Action& a, const std::string& what);

    std::vector<Action> actions_;
    std::size_t next_ = 0;
    Drag drag_;
    int errors_ = 0;
    std::set<std::string> warned_names_;
};

// The whole tree as JSON: name, kind, effective visibility, global rectangle,
// effective opacity, text, disabled, the font size of labels and buttons,
// children.
nlohmann::json dump_tree(Node& root);

}  // namespace veldar
