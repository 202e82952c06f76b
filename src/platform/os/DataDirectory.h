#pragma once
// The per-user data directory: the profile, the stored patch and the settings
// file live there.
//
//   std::filesystem::path dir = user_data_dir();   // ~/.local/share/veldar
//   std::string why;
//   if (!prepare_data_dir(dir, why)) warn(why);    // play goes on in memory
//
// On Linux it is $XDG_DATA_HOME/veldar when that variable holds an absolute
// path, else ~/.local/share/veldar; on other systems SDL's per-user
// preference folder for the game.

#include <filesystem>
#include <string>

namespace veldar {

inline constexpr const char* DATA_DIR_NAME = "veldar";

// Empty when no home can be found (no HOME and no preference folder).
std::filesystem::path user_data_dir();

// Creates dir, and any missing parent, the directory itself readable by its
// owner only (0700) as the profile and patches are nobody else's business. A
// directory that already exists is left as it is. False, with the reason in
// `error`, when dir is empty, is not a directory or cannot be created.
bool prepare_data_dir(const std::filesystem::path& dir, std::string& error);

}  // namespace veldar
