#pragma once
// Which update server the game asks: "--update-server URL" when given, else
// the "update_server" of the settings file in the per-user data directory,
// else the build's own (default_update_server()). The settings file is for
// players and studios who serve patches from a host of their own:
//
//   ~/.local/share/veldar/settings.json
//   {"update_server": "https://patches.example.org"}
//
// Only an https:// address is taken: the manifest decides what the game
// downloads and mounts, so it must come from a server whose certificate is
// checked. Anything else in the file is ignored.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "updates/UpdateManager.h"

namespace veldar {

inline constexpr const char* SETTINGS_FILE_NAME = "settings.json";

// The address the settings file names; nullopt when the file is missing, or
// (with the reason in `warning`) when it is unreadable, not a JSON object, or
// names something other than an https:// address.
std::optional<std::string> read_update_server_setting(const std::filesystem::path& data_dir, std::string& warning);

// For a run whose command line named no server: the settings file's server
// replaces the build's in `overrides`. `warning` is set when the file was
// there but unusable; overrides then stay as they were.
void apply_update_server_setting(UpdateOverrides& overrides, const std::filesystem::path& data_dir,
                                 std::string& warning);

// Whether the arguments name a server ("--update-server URL").
bool names_update_server(const std::vector<std::string>& args);

}  // namespace veldar
