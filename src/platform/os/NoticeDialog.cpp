/*
 * Fills SDL's message box structures on the stack and passes them in one blocking call; they
 * borrow the strings by pointer.
 */
#include "platform/os/NoticeDialog.h"

#include <SDL.h>

namespace veldar {

bool show_notice_dialog(const std::string& title, const std::string& message, const std::string& button) {
#ifdef __EMSCRIPTEN__
    (void)title, (void)message, (void)button;
    return false;  // the page takes no lock, so there is nothing to tell
#else
    SDL_MessageBoxButtonData close{};
    close.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    close.buttonid = 0;
    close.text = button.c_str();
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = 1;
    box.buttons = &close;
    int pressed = -1;
    // The result tells only whether the box was shown: closing it without the button leaves
    // pressed at -1 and still returns true.
    return SDL_ShowMessageBox(&box, &pressed) == 0;
#endif
}

}  // namespace veldar
