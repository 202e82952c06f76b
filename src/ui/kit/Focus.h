#pragma once
// Keyboard and controller focus: which controls take it, the order the arrows
// and Tab walk them in, and the gold ring drawn around a focused control that
// has no focus look of its own. A button shows its focus box (the hover box of
// its style) and a text input its focus box, so neither gets the ring.
//
//   if (auto move = focus_move_for(key))
//       if (Control* next = focus_neighbour(screen, tree.focus_owner(), *move)) next->grab_focus();
//   ...
//   void draw_over(Renderer& r) override { draw_focus_ring_in(*this, r); }
//
// The order follows the layout: rows from the top down (controls whose
// rectangles overlap vertically share a row), left to right within a row.
// Up and Down go to the nearest control in the row above or below, Left and
// Right to the neighbour in the same row (or the previous or next control when
// the row has none), Tab to the next in the order, round to the first. A
// control that never takes the focus (FocusMode::None) is never walked to.

#include <optional>
#include <vector>

#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Renderer.h"

namespace veldar {

enum class FocusMove { Up, Down, Left, Right, Next };

// The move a key asks for; nullopt for a key that moves nothing.
std::optional<FocusMove> focus_move_for(Key key);

// The controls under `scope` that can take the focus now: shown, enabled,
// FocusMode::Click, in layout order.
std::vector<Control*> focus_chain(Node& scope);

// Where `move` goes from `from` among the chain of `scope`; the first of the
// chain when `from` is not in it; null when the chain is empty or nothing
// lies that way.
Control* focus_neighbour(Node& scope, const Control* from, FocusMove move);

// Whether `scope` holds `node` (or is it).
bool holds_node(const Node& scope, const Node* node);

// Whether the kit draws its ring around this control when it has the focus.
bool wants_focus_ring(const Control& control);

inline constexpr float FOCUS_RING_WIDTH = 3;
inline constexpr float FOCUS_RING_GAP = 4;
inline constexpr float FOCUS_RING_RADIUS = 20;

// Draws the ring around the focused control when it lies under `scope`, the
// focus shows (the last input was a key) and the control wants a ring; in
// `scope`'s own drawing space, from its draw_over.
void draw_focus_ring_in(const Control& scope, Renderer& r);

}  // namespace veldar
