// SDL's input: events into the tree, keys and pad buttons as the platform's
// keys, the stick as arrows, and the window keys the app takes itself.

#include <SDL.h>

#include <cmath>

#include "platform/App.h"
#include "platform/Automation.h"

namespace veldar {

// Letters and digits pass through by value, so Key has to number them by their ASCII codes. SDL
// names a letter key by its lower-case code whatever Shift does, so capitals need no case. A key
// outside the ranges and the table, such as a comma, becomes Unknown.
Key key_from_sdl(std::int32_t sdl_keycode) {
    // SDL keycodes of letters, digits and the control characters are their ASCII codes.
    if ((sdl_keycode >= 'a' && sdl_keycode <= 'z') || (sdl_keycode >= '0' && sdl_keycode <= '9'))
        return static_cast<Key>(sdl_keycode);
    switch (sdl_keycode) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_DELETE: return Key::Delete;
    // Kept apart from Enter, so take_window_key tests for both.
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_PAUSE: return Key::Pause;
    default: return Key::Unknown;
    }
}

// Pad buttons borrow keyboard keys, so the tree needs no separate pad input. Buttons not listed
// become Unknown, which pump_events drops.
Key key_from_pad_button(int sdl_controller_button) {
    switch (sdl_controller_button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
    case SDL_CONTROLLER_BUTTON_START: return Key::Pause;
    case SDL_CONTROLLER_BUTTON_B: return Key::Escape;
    default: return Key::Unknown;
    }
}

int stick_direction(int previous, float x) {
    constexpr float PUSH = 0.55f, RELEASE = 0.3f;
    if (x <= -PUSH) return -1;
    if (x >= PUSH) return 1;
    // Between the thresholds the stick keeps what it had until it nears the centre.
    if (previous != 0 && std::fabs(x) > RELEASE && (x < 0) == (previous < 0)) return previous;
    return 0;
}

// Goes from window units to pixels, then to logical units. On a high-density display the two sizes
// differ: with a window 400 wide, 800 pixels across and a scale of 4, x = 100 becomes pixel 200
// and logical 50. Without a window the ratio is 1 and only the scale applies.
Vec2 App::window_to_logical(float x, float y) const {
    int ww = pixel_w_, wh = pixel_h_;
    if (window_) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    const float px = ww > 0 ? static_cast<float>(pixel_w_) / static_cast<float>(ww) : 1.0f;
    const float py = wh > 0 ? static_cast<float>(pixel_h_) / static_cast<float>(wh) : 1.0f;
    return {x * px / scale_, y * py / scale_};
}

// Empties SDL's queue in one call, handing events to the tree in the order they came. Does nothing
// without a window.
void App::pump_events() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A script owns the pointer: a real one resting over the window (other
        // windows opening over it on a shared test display) must not move its hover.
        const bool pointer_event = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                                   e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
        if (script_ && pointer_event) continue;
        switch (e.type) {
        case SDL_QUIT: quit(0); break;
        case SDL_WINDOWEVENT: {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) sync_viewport();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && on_focus_lost) on_focus_lost();
            // Read from the flags, as window managers differ in which events
            // they send on the way back (restored, shown, maximised).
            const auto flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window_));
            // Worked out again after each window event, so the app's flag and the tree's stay in
            // step.
            minimised_ = (flags & SDL_WINDOW_MINIMIZED) != 0;
            tree_.set_window_minimised(minimised_);
            break;
        }
        // Touch arrives as SDL's synthesised primary mouse, so a finger drags like the pointer.
        case SDL_MOUSEBUTTONDOWN: tree_.pointer_down(window_to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button); break;
        // Takes the same conversion and button numbers as the press, so the tree can pair the two.
        case SDL_MOUSEBUTTONUP: tree_.pointer_up(window_to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button); break;
        case SDL_MOUSEMOTION: tree_.pointer_move(window_to_logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))); break;
        case SDL_MOUSEWHEEL: {
            // Positive is down the page; "natural" scrolling reports itself flipped.
            const float dy = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
            // The wheel acts where the tree last saw the pointer. A wheel.y of 1 gives -1, up the
            // page, or 1 when flipped.
            tree_.wheel(tree_.pointer_position(), dy);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, the number the open call wants; in the
            // removal event below it is an instance id.
            if (SDL_IsGameController(e.cdevice.which))
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Looks the pad up by instance id, which stays with a device while it is connected,
            // where indices shift as others come and go. The pad is closed before its pointer
            // leaves the list.
            std::erase_if(pads_, [&](void* pad) {
                auto* p = static_cast<SDL_GameController*>(pad);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
                SDL_GameControllerClose(p);
                return true;
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const Key key = key_from_pad_button(e.cbutton.button); key != Key::Unknown)
                tree_.key(key, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                // Scales the axis to about -1 to 1: a value of 20000 gives 0.61, past the push
                // threshold, so right.
                const int dir = stick_direction(stick_dir_, static_cast<float>(e.caxis.value) / 32767.0f);
                if (dir != stick_dir_) {
                    // The old arrow is released before the new one is pressed, so a swing from
                    // left to right sends Left up, then Right down. Movement that keeps the
                    // direction sends nothing.
                    if (stick_dir_ != 0) tree_.key(stick_dir_ < 0 ? Key::Left : Key::Right, false);
                    if (dir != 0) tree_.key(dir < 0 ? Key::Left : Key::Right, true);
                    stick_dir_ = dir;
                }
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = key_from_sdl(e.key.keysym.sym);
            const bool pressed = e.type == SDL_KEYDOWN;
            // Asked before the tree, so a key the window takes never reaches the widgets as well.
            if (take_window_key(key, (e.key.keysym.mod & KMOD_ALT) != 0, pressed, e.key.repeat != 0)) break;
            tree_.key(key, pressed, pressed && e.key.repeat != 0);
            break;
        }
        // Typed characters come by this event, after layout and input method, and not from the key
        // codes above.
        case SDL_TEXTINPUT: tree_.text_input(e.text.text); break;
        case SDL_TEXTEDITING: tree_.text_editing(e.edit.text, e.edit.start); break;
        default: break;
        }
    }
}

// True means the key is used up. That covers the release and the repeats of a toggle key too, or
// the tree would get a release without its press. Only the first press toggles, so holding F11
// does not flip the window back and forth. Without a desktop display the key goes on to the tree
// as usual.
bool App::take_window_key(Key key, bool alt, bool pressed, bool repeat) {
    const bool toggle = key == Key::F11 || (alt && (key == Key::Enter || key == Key::KeypadEnter));
    if (!toggle || !display_ || !display_->is_desktop()) return false;
    if (pressed && !repeat) toggle_fullscreen();
    return true;
}

void App::toggle_fullscreen() {
    if (display_) display_->set_fullscreen(!display_->is_fullscreen());
}

}  // namespace veldar
