#pragma once
// A message the player must see before the game has a window of its own: a
// small dialog of the system with one button, waiting until it is closed.

#include <string>

namespace veldar {

// False when no dialog could be shown (no display); the caller has already
// said the same on stderr.
bool show_notice_dialog(const std::string& title, const std::string& message, const std::string& button);

}  // namespace veldar
