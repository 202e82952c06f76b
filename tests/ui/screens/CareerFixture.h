#pragma once
// What the career screens' tests share: pressing a named control as a player
// would, reading the visible nodes of a name, and a rules world on the same
// profile for records made by the real rules.

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "platform/Widgets.h"

namespace veldar::testing {

class CareerTest : public ScreenTest {
public:
    // The first visible node of that name (depth-first), or a test failure.
    template <typename T = Control>
    T& node(const std::string& name) {
        T* found = visible_find<T>(tree.root(), name);
        if (!found) throw std::runtime_error("no visible node named " + name);
        return *found;
    }
    bool shows(const std::string& name) { return visible_find<Control>(tree.root(), name) != nullptr; }
    int visible_count(const std::string& name) { return count_in(tree.root(), name); }

    // A press and release at the centre of the named control, a frame apart.
    void click(const std::string& name) {
        step();
        click_at(node(name).global_rect().center());
    }
    void click_at(Vec2 at) {
        tree.pointer_down(at);
        step();
        tree.pointer_up(at);
        step();
    }
    void press_key(Key key) {
        tree.key(key, true);
        tree.key(key, false);
        step();
    }
    std::string text_of(const std::string& name) { return node(name).text_for_dump(); }

    int sound_count(const std::string& operation, const std::string& key = {}) const {
        int n = 0;
        for (const auto& c : screen_sounds.calls) n += c.operation == operation && (key.empty() || c.key == key);
        return n;
    }

private:
    template <typename T>
    static T* visible_find(Node& n, const std::string& name) {
        if (!n.visible) return nullptr;
        if (n.name() == name)
            if (auto* t = dynamic_cast<T*>(&n)) return t;
        for (const auto& c : n.children())
            if (T* f = visible_find<T>(*c, name)) return f;
        return nullptr;
    }
    static int count_in(Node& n, const std::string& name) {
        if (!n.visible) return 0;
        int k = n.name() == name ? 1 : 0;
        for (const auto& c : n.children()) k += count_in(*c, name);
        return k;
    }
};

}  // namespace veldar::testing
