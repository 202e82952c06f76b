#include "platform/Input.h"

#include <SDL_keycode.h>

namespace veldar {

KeyAction key_action_for(std::int32_t keycode) {
    switch (keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return KeyAction::Accept;
    case SDLK_LEFT: return KeyAction::Left;
    case SDLK_RIGHT: return KeyAction::Right;
    default: return KeyAction::None;
    }
}

}  // namespace veldar
