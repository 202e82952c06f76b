#pragma once
// The player's settings: sound volumes, comfort modes, the window, the update
// check and the update server. One JSON object in settings.json in the
// per-user configuration directory ($XDG_CONFIG_HOME/veldar, by default
// ~/.config/veldar), apart from the profile, which holds what the game
// learned of the player rather than what the player chose:
//
//   {"music_volume": 80, "effects_volume": 100, "reduced_motion": false,
//    "high_contrast": false, "large_text": false, "fullscreen": false,
//    "auto_update_check": true, "update_server": "https://patches.example.org"}
//
//   SettingsStore store(config_dir, data_dir);   // data_dir: where older builds kept the file
//   store.load();                                // once, at start-up
//   Settings s = store.settings(); s.music_volume = 40; store.save(s);
//
// Every value is checked on its own: a wrong type or a value out of range
// gives that key's default (with a warning) and leaves the others standing.
// Keys the game does not know are kept, so a newer build's settings survive a
// run of this one. A save writes a temporary file beside the real one and
// renames it over, so a crash never leaves half a file. The file is read only
// when it is a regular file of at most MAX_SETTINGS_BYTES: a FIFO, a device
// or a link to one is refused without blocking or reading. A file that older
// builds kept in the data directory is read once and moved here.
// No SDL; all calls on the main thread.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veldar {

inline constexpr const char* SETTINGS_FILE_NAME = "settings.json";
inline constexpr const char* CONFIG_DIR_NAME = "veldar";

struct Settings {
    static constexpr int VOLUME_MAX = 100;

    int music_volume = VOLUME_MAX;    // 0..100: share of the music's levels
    int effects_volume = VOLUME_MAX;  // 0..100: share of every effect's volume
    bool reduced_motion = false;
    bool high_contrast = false;
    bool large_text = false;
    bool fullscreen = false;
    bool auto_update_check = true;  // off: no request until the player asks
    std::string update_server;      // empty: the build's own

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings file is a few hundred bytes; anything much bigger is not one
// of ours and is not read into memory.
inline constexpr std::uintmax_t MAX_SETTINGS_BYTES = 64 * 1024;

// Whether `url` is an update server the game may ask: https://, a host, an
// optional port and path; no query, fragment, credentials or blanks. The
// manifest decides what the game downloads, so its certificate must be checked.
bool is_https_server_address(const std::string& url);

// $XDG_CONFIG_HOME/veldar when that variable holds an absolute path, else
// ~/.config/veldar; empty when there is no home.
std::filesystem::path user_config_dir();

class SettingsStore {
public:
    // `config_dir`: where the file lives (may be empty: nothing is kept).
    // `old_dir`: where older builds kept it (the data directory), or empty.
    explicit SettingsStore(std::filesystem::path config_dir, std::filesystem::path old_dir = {});

    // Reads the file (moving one from the old place first when only that one
    // exists). A missing file gives the defaults silently; a bad one the
    // defaults with a warning. Returns the settings.
    const Settings& load();
    const Settings& settings() const { return settings_; }
    // Stores `next` and writes the file at once; false (the settings still
    // changed in memory) when the file cannot be written.
    bool save(const Settings& next);

    std::filesystem::path file() const;
    // What load() found wrong, one line each, for stderr.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The settings in `object`, each value checked; problems go to `warnings`.
    static Settings from_json(const nlohmann::json& object, std::vector<std::string>& warnings);
    // `settings` written over `unknown` (the keys the game does not know).
    static nlohmann::json to_json(const Settings& settings, const nlohmann::json& unknown);

private:
    // The file's text when it is a regular file within the cap; false with a
    // warning when it is something else, and silently when it is missing.
    bool read_text(const std::filesystem::path& path, std::string& text);
    bool write_file(const nlohmann::json& object);
    void take(const std::string& text, const std::filesystem::path& from);

    std::filesystem::path dir_;
    std::filesystem::path old_dir_;
    Settings settings_;
    nlohmann::json unknown_ = nlohmann::json::object();
    std::vector<std::string> warnings_;
};

}  // namespace veldar
