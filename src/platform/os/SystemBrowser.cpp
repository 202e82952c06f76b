/*
 * Hands the address to SDL, whose zero for success becomes true.
 */
#include "platform/os/SystemBrowser.h"

#include <SDL.h>

namespace veldar {

bool SystemBrowser::open_url(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace veldar
