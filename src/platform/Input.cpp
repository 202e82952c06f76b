/*
 * Turns characters, key names and keys into the values the node tree works with. A name of one
 * character goes through the same conversion as a typed character, and longer names are looked up
 * in a fixed table. Nothing here keeps state, and unmatched input yields Unknown or None instead
 * of an error.
 */
#include "platform/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace veldar {

Key key_for_char(char c) {
    // The cast to unsigned char comes first because tolower is undefined for negative char values.
    const unsigned char u = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return static_cast<Key>(u);
    return Key::Unknown;
}

Key key_from_name(std::string_view name) {
    if (name.size() == 1) return key_for_char(name[0]);
    // Entries must be lower case, since only the name asked for is lowered before comparing:
    // "PageUp" matches "pageup".
    static constexpr std::array<std::pair<std::string_view, Key>, 31> NAMES{{
        {"enter", Key::Enter},       {"return", Key::Enter},       {"escape", Key::Escape},
        {"esc", Key::Escape},        {"space", Key::Space},        {"tab", Key::Tab},
        {"backspace", Key::Backspace}, {"delete", Key::Delete},    {"left", Key::Left},
        {"right", Key::Right},       {"up", Key::Up},              {"down", Key::Down},
        {"home", Key::Home},         {"end", Key::End},            {"pageup", Key::PageUp},
        {"pagedown", Key::PageDown}, {"keypadenter", Key::KeypadEnter}, {"f1", Key::F1},
        {"f2", Key::F2},             {"f3", Key::F3},              {"f4", Key::F4},
        {"f5", Key::F5},             {"f6", Key::F6},              {"f7", Key::F7},
        {"f8", Key::F8},             {"f9", Key::F9},              {"f10", Key::F10},
        {"f11", Key::F11},           {"f12", Key::F12},
        {"pause", Key::Pause},       {"start", Key::Pause},
    }};
    const auto same = [name](std::string_view known) {
        return known.size() == name.size() &&
               std::equal(known.begin(), known.end(), name.begin(), [](char k, char n) {
                   return k == static_cast<char>(std::tolower(static_cast<unsigned char>(n)));
               });
    };
    for (const auto& [known, key] : NAMES)
        if (same(known)) return key;
    return Key::Unknown;
}

KeyAction key_action_for(Key key) {
    switch (key) {
    case Key::Enter:
    case Key::KeypadEnter:
    case Key::Space: return KeyAction::Accept;
    case Key::Left: return KeyAction::Left;
    case Key::Right: return KeyAction::Right;
    // Up and Down land here too, so they carry no action.
    default: return KeyAction::None;
    }
}

}  // namespace veldar
