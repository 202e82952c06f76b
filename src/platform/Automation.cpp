/*
 * Turns a script of JSON lines into timed input on a SceneTree. load_text() checks each line and
 * keeps the good ones in actions_, sorted by time; step(), called as game time advances, first
 * moves a drag in progress and then hands the actions now due to run(). Loading must come before
 * stepping, since next_ is an index into the sorted list. Errors in a script never throw from here
 * on purpose: they go through fail(), which prints and counts, and the script carries on.
 */
#include "platform/Automation.h"

#include "foundation/JsonLimits.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace veldar {

bool ScriptRunner::load_file(const std::string& path) {
    std::string text, why;
    if (!read_bounded_file(path, MAX_JSON_LINES_FILE_BYTES, text, why)) {
        std::fprintf(stderr, "script: %s\n", why.c_str());
        ++errors_;
        return false;
    }
    return load_text(text);
}

bool ScriptRunner::load_text(const std::string& text) {
    static const char* const ACTIONS[] = {"click", "key", "drag", "hover", "unhover", "type", "screenshot", "dump", "quit"};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // The result covers this call alone, so errors counted earlier do not make a good text fail.
    // Valid lines stay queued even when others are rejected and the result is false.
    const int before = errors_;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Action a;
        a.line = number;
        // This check comes before the parser, so a line it rejects, an overlong one for instance,
        // is never parsed.
        if (const auto problem = json_text_problem(line, MAX_JSON_LINE_BYTES)) {
            fail(a, "the line is " + *problem);
            continue;
        }
        // With exceptions switched off, a syntax error comes back as a discarded value, which the
        // next test catches along with arrays and bare values.
        a.body = nlohmann::json::parse(line, nullptr, false);
        if (a.body.is_discarded() || !a.body.is_object()) {
            fail(a, "not a JSON object");
            continue;
        }
        if (!a.body.contains("at") || !a.body["at"].is_number() || a.body["at"].get<double>() < 0) {
            fail(a, "needs \"at\": seconds of game time");
            continue;
        }
        a.at = a.body["at"].get<double>();
        // run() tests the keys one after another and acts on the first match, so a line with both
        // "click" and "key" would silently lose one of them. Here it counts 2 and is rejected; a
        // misspelt action counts 0.
        int found = 0;
        for (const char* k : ACTIONS) found += a.body.contains(k) ? 1 : 0;
        if (found != 1) {
            fail(a, "needs exactly one action");
            continue;
        }
        actions_.push_back(std::move(a));
    }
    // The sort is stable so that actions with equal times keep their order in the script: a
    // "click" and a "dump" both at 3.0 run as written.
    std::stable_sort(actions_.begin(), actions_.end(), [](const Action& x, const Action& y) { return x.at < y.at; });
    return errors_ == before;
}

void ScriptRunner::fail(const Action& a, const std::string& what) {
    std::fprintf(stderr, "script line %d: %s\n", a.line, what.c_str());
    ++errors_;
}

// Visible nodes of the name, counting no further than two.
static int count_visible(Node& node, const std::string& name) {
    // A hidden node hides its whole subtree, so nothing below it is counted.
    if (!node.visible) return 0;
    int n = node.name() == name ? 1 : 0;
    for (auto& c : node.children()) {
        if (n > 1) break;
        n += count_visible(*c, name);
    }
    return n;
}

// Null means the error has already been reported and counted, so callers simply skip their action.
// A node that is found but is not a Control is treated as missing.
Control* ScriptRunner::visible_node(SceneTree& tree, const nlohmann::json& name, const Action& a) {
    if (!name.is_string()) {
        fail(a, "the node must be named by a string");
        return nullptr;
    }
    const std::string n = name.get<std::string>();
    Node* node = tree.root().find_visible(n);
    Control* c = node ? node->as_control() : nullptr;
    if (!c) {
        fail(a, "no visible node named \"" + n + "\"");
        return nullptr;
    }
    // The walk over the tree comes last in this test, so it is skipped when warnings are off or
    // the name was already reported.
    if (warn_duplicate_names && !warned_names_.contains(n) && count_visible(tree.root(), n) > 1) {
        warned_names_.insert(n);
        std::fprintf(stderr, "script line %d: warning: more than one visible node is named \"%s\"; the first is used\n",
                     a.line, n.c_str());
    }
    return c;
}

// Half the size is a point in the control's own space, (50, 20) for one of 100 by 40; the global
// transform then carries it to where the control really appears, scaling included.
static Vec2 centre_of(const Control& c) { return c.global_transform().apply(c.size() * 0.5f); }

// The drag goes first, so one started by run() in this step makes its first timed move in the next
// step. Several overdue actions all run in one call, and the small tolerance lets an action
// through when summed frame times fall just short of it.
void ScriptRunner::step(SceneTree& tree) {
    const double now = tree.time();
    if (drag_.active) {
        // Progress from 0 to 1: a drag of 0.3 s begun at 1.0 has k = 0.5 at 1.15, so a dx of 160
        // has moved 80. The cap at 1 makes a late frame release exactly at the end point.
        const double k = drag_.duration > 0 ? std::min(1.0, (now - drag_.t0) / drag_.duration) : 1.0;
        const Vec2 p = drag_.start + drag_.delta * static_cast<float>(k);
        tree.pointer_move(p);
        if (k >= 1.0) {
            tree.pointer_up(p);
            drag_.active = false;
        }
    }
    while (next_ < actions_.size() && actions_[next_].at <= now + 1e-9) run(tree, actions_[next_++]);
}

void ScriptRunner::run(SceneTree& tree, const Action& a) {
    const auto& b = a.body;
    if (b.contains("click")) {
        if (Control* c = visible_node(tree, b["click"], a)) {
            const Vec2 p = centre_of(*c);
            // The pointer moves first so that the press lands with the tree already knowing where
            // the pointer is. The whole click happens within one step.
            tree.pointer_move(p);
            tree.pointer_down(p);
            tree.pointer_up(p);
        }
    } else if (b.contains("key")) {
        if (!b["key"].is_string()) return fail(a, "key must be a string");
        const std::string k = b["key"].get<std::string>();
        // "accept" is a script word of its own and is resolved before key_from_name() is asked.
        const Key code = k == "accept" ? Key::Enter : key_from_name(k);
        if (code == Key::Unknown) return fail(a, "unknown key \"" + k + "\"");
        tree.key(code, true);
        tree.key(code, false);
    } else if (b.contains("drag")) {
        const auto& d = b["drag"];
        // A field of the wrong type is an error of the line, not an exception out of the frame.
        const auto number_or_missing = [&d](const char* k) { return !d.contains(k) || d[k].is_number(); };
        // The object test must come first, as the lookups after it rely on it. Missing numbers are
        // allowed and become 0 below.
        if (!d.is_object() || !d.contains("node") || !number_or_missing("dx") || !number_or_missing("dy") ||
            !number_or_missing("duration"))
            return fail(a, "drag needs {\"node\", \"dx\", \"dy\", \"duration\"} with numbers");
        if (Control* c = visible_node(tree, d["node"], a)) {
            // drag_ holds a single drag, so an unfinished one is released at its end point before
            // the new press. A 1 s drag begun at 1.0 thus ends early if another starts at 1.5.
            if (drag_.active) tree.pointer_up(drag_.start + drag_.delta);
            drag_.active = true;
            drag_.start = centre_of(*c);
            drag_.delta = {d.value("dx", 0.0f), d.value("dy", 0.0f)};
            drag_.duration = std::max(0.0, d.value("duration", 0.0));
            drag_.t0 = tree.time();
            tree.pointer_move(drag_.start);
            tree.pointer_down(drag_.start);
            // A drag without duration is finished here, so the next action due in the same step
            // already sees the pointer released.
            if (drag_.duration <= 0) {
                tree.pointer_move(drag_.start + drag_.delta);
                tree.pointer_up(drag_.start + drag_.delta);
                drag_.active = false;
            }
        }
    } else if (b.contains("hover")) {
        if (Control* c = visible_node(tree, b["hover"], a)) tree.pointer_move(centre_of(*c));
    } else if (b.contains("unhover")) {
        // The pointer moves away only if this control is hovered or lies under it; otherwise
        // another control's hover would be disturbed.
        if (Control* c = visible_node(tree, b["unhover"], a)) {
            // Somewhere no control is: off the viewport's top-left corner.
            if (tree.hovered() == c || c->global_rect().has_point(tree.pointer_position())) tree.pointer_move({-10000, -10000});
        }
    } else if (b.contains("type")) {
        const auto& t = b["type"];
        if (!t.is_object() || !t.contains("node") || !t.contains("text") || !t["text"].is_string())
            return fail(a, "type needs {\"node\", \"text\"}");
        if (Control* c = visible_node(tree, t["node"], a)) {
            tree.set_focus(c);
            // A disabled control is refused before on_text() is called, though it has been given
            // the focus by then.
            if (c->disabled || !c->on_text(t["text"].get<std::string>()))
                fail(a, "\"" + c->name() + "\" takes no typed text");
        }
    } else if (b.contains("screenshot")) {
        if (!b["screenshot"].is_string()) return fail(a, "screenshot needs a path");
        // Printed directly and not through fail(), so a run without a window does not count this
        // as an error.
        if (!screenshot || !screenshot(b["screenshot"].get<std::string>()))
            std::fprintf(stderr, "script line %d: no screenshot taken (no window)\n", a.line);
    } else if (b.contains("dump")) {
        if (!b["dump"].is_string()) return fail(a, "dump needs a path");
        std::ofstream out(b["dump"].get<std::string>());
        if (!out) return fail(a, "cannot write " + b["dump"].get<std::string>());
        out << dump_tree(tree.root()).dump(1, '\t') << '\n';
    } else if (b.contains("quit")) {
        // Without a hook this does nothing. If the hook returns, step() still runs the other
        // actions already due.
        if (quit) quit();
    }
}

// Depth first, with hidden nodes included: they are told apart by "visible", not left out.
nlohmann::json dump_tree(Node& node) {
    nlohmann::json j;
    j["name"] = node.name();
    j["kind"] = node.kind();
    j["visible"] = node.is_visible_in_tree();
    j["opacity"] = node.effective_modulate().a;
    if (Control* c = node.as_control()) {
        const Rect2 r = c->global_rect();
        j["rect"] = {r.position.x, r.position.y, r.size.x, r.size.y};
        j["text"] = c->text_for_dump();
        j["disabled"] = c->disabled;
    } else {
        // A node that is not a Control has no size, so it reports its origin with zero width and
        // height and keeps the same keys as the others.
        const Vec2 p = node.global_transform().apply({0, 0});
        j["rect"] = {p.x, p.y, 0, 0};
        j["text"] = "";
        j["disabled"] = false;
    }
    // Starting from an explicit array makes a leaf print [] where an untouched value would print
    // null.
    nlohmann::json kids = nlohmann::json::array();
    for (auto& c : node.children()) kids.push_back(dump_tree(*c));
    j["children"] = std::move(kids);
    return j;
}

}  // namespace veldar
