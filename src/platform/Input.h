#pragma once
// Input as the node tree sees it: pointer positions in logical pixels of the
// viewport, keys as the platform's own Key with the game's three key actions
// resolved. The window backend translates its keycodes into Key in one place
// (app/SdlInput.cpp), so nothing above the backend knows SDL's numbers.

#include <cstdint>
#include <string>
#include <string_view>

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

// The keys the game knows. Letters and digits carry their lower-case ASCII
// code, so `key_for_char('w') == Key::W`; every other key the backend
// reports arrives as Unknown.
enum class Key : std::int32_t {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    Num0 = '0', Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    KeypadEnter = 0x100,
    Left, Right, Up, Down, Home, End, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Pause,  // the keyboard's Pause key and a game controller's Start
};

// The key of an ASCII letter (either case) or digit; Unknown for anything else.
Key key_for_char(char c);
// The key a script or a test names: "a", "7", "Enter" (or "Return"), "Escape"
// (or "Esc"), "Space", "Tab", "Backspace", "Delete", "Left", "Right", "Up",
// "Down", "Home", "End", "PageUp", "PageDown", "KeypadEnter", "F1".."F12",
// "Pause" (or "Start");
// case does not matter. Unknown for any other name.
Key key_from_name(std::string_view name);

enum class KeyAction { None, Accept, Left, Right };

struct KeyEvent {
    Key key = Key::Unknown;
    bool pressed = true;
    bool repeat = false;
    std::uint16_t modifiers = 0;
    KeyAction action = KeyAction::None;
};

// Enter, keypad Enter and Space accept; the left and right arrows steer.
KeyAction key_action_for(Key key);

}  // namespace veldar
