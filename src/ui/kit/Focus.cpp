/*
 * Decides which control the keyboard focus moves to and draws a ring around the one that has it.
 * focus_chain gathers the controls under a scope and puts them in reading order; focus_neighbour
 * builds that chain afresh on each call, so a control that has moved, hidden or been disabled
 * counts at once. Both compare global rectangles, so controls at different depths of the tree can
 * share a row.
 */
#include "ui/kit/Focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/BoxStyle.h"
#include "platform/SceneTree.h"
#include "platform/Widgets.h"
#include "ui/kit/Palette.h"

namespace veldar {

namespace {

// A hidden node, or a control that holds input, shuts out its whole subtree. A control that is
// merely disabled or not focusable is left out itself, but its children are still searched.
void collect(Node& node, std::vector<Control*>& out) {
    if (!node.visible) return;
    if (Control* c = node.as_control()) {
        if (c->holds_input) return;
        if (c->focus_mode == FocusMode::Click && !c->disabled) out.push_back(c);
    }
    for (const auto& child : node.children()) collect(*child, out);
}

float centre_x(const Rect2& r) { return r.position.x + r.size.x * 0.5f; }
float centre_y(const Rect2& r) { return r.position.y + r.size.y * 0.5f; }
float bottom(const Rect2& r) { return r.position.y + r.size.y; }
// Two spans share a row only if they overlap by more than one unit. Spans of 0 to 40 and 39 to 80
// do not; start the second at 38 and they do.
bool share_row(const Rect2& a, const Rect2& b) {
    return a.position.y < bottom(b) - 1 && b.position.y < bottom(a) - 1;
}

}  // namespace

std::optional<FocusMove> focus_move_for(Key key) {
    switch (key) {
    case Key::Up: return FocusMove::Up;
    case Key::Down: return FocusMove::Down;
    case Key::Left: return FocusMove::Left;
    case Key::Right: return FocusMove::Right;
    case Key::Tab: return FocusMove::Next;
    default: return std::nullopt;
    }
}

std::vector<Control*> focus_chain(Node& scope) {
    std::vector<Control*> found;
    collect(scope, found);
    std::stable_sort(found.begin(), found.end(), [](Control* a, Control* b) {
        return centre_y(a->global_rect()) < centre_y(b->global_rect());
    });
    // Rows: a control joins the row above when it overlaps it vertically;
    // each row then reads left to right.
    std::vector<Control*> ordered;
    std::size_t row_start = 0;
    // Runs one step past the end to close the last row; the size test comes first, so found[i] is
    // not read there. Each control is compared with the row's first one, not with its neighbour:
    // heights of 40 at tops 0, 30 and 60 make a row of two and then a new row, though the last two
    // overlap.
    for (std::size_t i = 0; i <= found.size(); ++i) {
        const bool ends = i == found.size() ||
                          (i > row_start && !share_row(found[row_start]->global_rect(), found[i]->global_rect()));
        if (!ends) continue;
        std::stable_sort(found.begin() + static_cast<std::ptrdiff_t>(row_start),
                         found.begin() + static_cast<std::ptrdiff_t>(i), [](Control* a, Control* b) {
                             return centre_x(a->global_rect()) < centre_x(b->global_rect());
                         });
        row_start = i;
    }
    return found;
}

Control* focus_neighbour(Node& scope, const Control* from, FocusMove move) {
    const std::vector<Control*> chain = focus_chain(scope);
    if (chain.empty()) return nullptr;
    const auto at = std::find(chain.begin(), chain.end(), from);
    // A null, hidden or disabled starting control is not in the chain, so focus enters at the
    // first one. Only past this line may from be dereferenced.
    if (at == chain.end()) return chain.front();
    const std::size_t i = static_cast<std::size_t>(at - chain.begin());
    const Rect2 here = from->global_rect();
    // Next wraps around: the last control leads to the first, and a lone control leads to itself.
    if (move == FocusMove::Next) return chain[(i + 1) % chain.size()];
    if (move == FocusMove::Left || move == FocusMove::Right) {
        const bool right = move == FocusMove::Right;
        Control* best = nullptr;
        float best_d = std::numeric_limits<float>::max();
        for (Control* c : chain) {
            if (c == from) continue;
            const Rect2 r = c->global_rect();
            if (!share_row(here, r)) continue;
            const float d = right ? centre_x(r) - centre_x(here) : centre_x(here) - centre_x(r);
            // The half unit keeps controls stacked on the same centre from counting as left or
            // right of each other.
            if (d > 0.5f && d < best_d) best = c, best_d = d;
        }
        if (best) return best;
        // With nothing further that way in the row, the move follows reading order, so Right at a
        // row's end goes on to the control after it. Unlike Next, it stops with null at either end
        // of the chain.
        if (right) return i + 1 < chain.size() ? chain[i + 1] : nullptr;
        return i > 0 ? chain[i - 1] : nullptr;
    }
    // Up or down: the nearest control that way, then, in its row, the one
    // nearest in x.
    const bool down = move == FocusMove::Down;
    const auto ahead = [&](const Rect2& r) {
        return down ? centre_y(r) - centre_y(here) : centre_y(here) - centre_y(r);
    };
    Control* nearest = nullptr;
    for (Control* c : chain) {
        const Rect2 r = c->global_rect();
        // Controls beside the starting one are skipped even if their centres lie slightly higher
        // or lower, so Up and Down really leave the row.
        if (c == from || share_row(here, r) || ahead(r) <= 0) continue;
        if (!nearest || ahead(r) < ahead(nearest->global_rect())) nearest = c;
    }
    if (!nearest) return nullptr;
    Control* best = nearest;
    const Rect2 row = nearest->global_rect();
    // From a centre at x 300 to a row with centres at 100, 280 and 500, the pick is 280, only 20
    // away, whichever of them was found nearest in height.
    for (Control* c : chain) {
        const Rect2 r = c->global_rect();
        if (c == from || share_row(here, r) || !share_row(row, r)) continue;
        if (std::fabs(centre_x(r) - centre_x(here)) < std::fabs(centre_x(best->global_rect()) - centre_x(here)))
            best = c;
    }
    return best;
}

// Climbs the parents from node; the scope counts as holding itself, and a null node gives false.
bool holds_node(const Node& scope, const Node* node) {
    for (; node; node = node->parent())
        if (node == &scope) return true;
    return false;
}

// The casts also match classes derived from Button and TextInput, so those get no ring from here
// either.
bool wants_focus_ring(const Control& control) {
    return !dynamic_cast<const Button*>(&control) && !dynamic_cast<const TextInput*>(&control);
}

void draw_focus_ring_in(const Control& scope, Renderer& r) {
    SceneTree* t = scope.tree();
    if (!t || !t->focus_visible()) return;
    const Control* focus = t->focus_owner();
    // holds_node accepts the scope itself, so it is ruled out separately: the ring is for controls
    // inside it.
    if (!focus || focus == &scope || !holds_node(scope, focus) || !focus->is_visible_in_tree() ||
        !wants_focus_ring(*focus))
        return;
    const Rect2 g = focus->global_rect();
    // The focused control's corners are global while drawing happens in the scope's own space,
    // hence the inverse. The minimum and the absolute sizes below keep the box upright if the
    // transform swaps the corners.
    const Transform2D to_scope = scope.global_transform().inverse();
    const Vec2 a = to_scope.apply(g.position);
    const Vec2 b = to_scope.apply(g.position + g.size);
    const float gap = FOCUS_RING_GAP + FOCUS_RING_WIDTH;
    BoxStyle ring;
    ring.border_color = COL_GOLD_BRIGHT;
    ring.border = {FOCUS_RING_WIDTH, FOCUS_RING_WIDTH, FOCUS_RING_WIDTH, FOCUS_RING_WIDTH};
    ring.corner_radius = FOCUS_RING_RADIUS;
    r.draw_box({{std::min(a.x, b.x) - gap, std::min(a.y, b.y) - gap},
                {std::fabs(b.x - a.x) + 2 * gap, std::fabs(b.y - a.y) + 2 * gap}},
               ring);
}

}  // namespace veldar
