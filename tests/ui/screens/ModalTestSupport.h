#pragma once
// Pressing and reading the modals' elements by name, as a script would.

#include <gtest/gtest.h>

#include <string>

#include "platform/SceneTree.h"
#include "platform/Widgets.h"

namespace veldar::testing {

inline Control& element(SceneTree& tree, const std::string& name) {
    Control* c = dynamic_cast<Control*>(tree.root().find(name));
    if (!c) throw std::runtime_error("no element named " + name);
    return *c;
}

inline std::string text_of(SceneTree& tree, const std::string& name) { return element(tree, name).text_for_dump(); }

inline Vec2 centre_of(SceneTree& tree, const std::string& name) {
    const Rect2 r = element(tree, name).global_rect();
    return r.position + r.size * 0.5f;
}

// A primary press and release at a point, then one frame.
inline void click_at(SceneTree& tree, Vec2 at) {
    tree.pointer_move(at);
    tree.pointer_down(at);
    tree.pointer_up(at);
    tree.step(1.0 / 120.0);
}

inline void click(SceneTree& tree, const std::string& name) { click_at(tree, centre_of(tree, name)); }

}  // namespace veldar::testing
