#pragma once
// Input as the node tree sees it: pointer positions in logical pixels of the
// viewport, keys as SDL keycodes with the game's three key actions resolved.

#include <cstdint>
#include <string>

#include "platform/Geometry.h"

namespace veldar {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Move;
    Vec2 position;  // viewport coordinates
    Vec2 local;     // in the receiving control's own space (transforms undone)
    int button = 1; // 1 primary; touch counts as primary
};

struct WheelEvent {
    Vec2 position;
    float dy = 0;   // positive scrolls content up (wheel toward the user)
};

enum class KeyAction { None, Accept, Left, Right };

struct KeyEvent {
    std::int32_t keycode = 0;  // SDL_Keycode
    bool pressed = true;
    bool repeat = false;
    std::uint16_t modifiers = 0;
    KeyAction action = KeyAction::None;
};

// Enter, keypad Enter and Space accept; the left and right arrows steer.
KeyAction key_action_for(std::int32_t keycode);

}  // namespace veldar
