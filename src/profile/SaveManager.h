#pragma once
// The lifetime profile: one small JSON file in the per-user data directory,
// shared by every coach ever created on the device. Loaded once, rewritten
// whole after every change, and never reset.
//
// A store built without a directory keeps the profile in memory only (the
// simulator and the benchmarks use that).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/BackgroundWriter.h"

namespace veldar {

// The 18 keys of the profile; the defaults are those of an absent key.
struct ProfileData {
    std::int64_t reign_count = 0;
    std::int64_t best_weeks = 0;
    std::int64_t best_seasons = 0;
    std::int64_t best_points = 0;
    std::int64_t total_cards_played = 0;
    std::int64_t total_wins = 0;
    std::int64_t total_draws = 0;
    std::int64_t total_losses = 0;
    std::int64_t total_cups_won = 0;
    std::int64_t total_leagues_won = 0;
    std::vector<std::string> unlocked_endings;
    std::vector<std::string> unlocked_trophies;
    std::vector<std::string> discovered_characters;
    bool sfx_enabled = true;
    bool music_enabled = true;
    std::string last_manager_first;
    std::string last_manager_last;
    std::string last_tactic_id = "high_press";
    std::string last_difficulty = "normal";  // the setup screen starts on it
    // Keys this build does not know (a newer build wrote them), written back
    // after the game's own as they came, so an older build never drops them.
    // A SaveManager keeps them apart, as text, and leaves this empty.
    nlohmann::ordered_json other_keys = nlohmann::ordered_json::object();
};

// The profile as the file holds it, keys in table order.
nlohmann::ordered_json profile_to_json(const ProfileData& data);
// Reads every key the object holds over the defaults. A value of the wrong
// type, or one the reader could not hold, leaves that key at its default;
// anything that is not an object gives all defaults. Counts are cut toward
// zero ("3.0" and "3" are the same) and saturate at the 64-bit range.
ProfileData profile_from_json(const nlohmann::ordered_json& value);
// The same, moving the unknown keys out of `value` rather than copying them.
ProfileData profile_from_json(nlohmann::ordered_json&& value);

// What fitting a profile to the store's caps dropped.
struct ProfileTrim {
    std::size_t ids = 0;   // ids past their list's cap or their own length, names past theirs
    std::size_t keys = 0;  // unknown keys that would take the file past MAX_FILE_BYTES
    bool any() const { return ids || keys; }
};

class NewerBuildKeys;

class SaveManager {
public:
    static constexpr std::string_view SAVE_FILE_NAME = "veldar_ve_zimral_save.json";
    static constexpr std::string_view GAME_DIR_NAME = "veldar";
    // A real profile is a few kilobytes; anything past this is not one.
    static constexpr std::size_t MAX_FILE_BYTES = 4 * 1024 * 1024;
    // What a write keeps, so that the file written always stays under
    // MAX_FILE_BYTES and is read back: the game's own keys are capped
    // (escaped, every list full: about 2.5 MB; the game's lists hold a few
    // dozen ids of a few dozen bytes), and the keys of a newer build are kept,
    // in their order, as long as the whole file stays within MAX_FILE_BYTES.
    static constexpr std::size_t MAX_LIST_IDS = 1000;       // per list
    static constexpr std::size_t MAX_ID_BYTES = 128;        // an id longer is not one of the game's
    static constexpr std::size_t MAX_NAME_BYTES = 256;      // the coach's names and the two last_ ids

    // Keeps the profile in memory only; nothing is ever written.
    SaveManager() = default;
    // The profile lives in data_dir/SAVE_FILE_NAME; the directory is created
    // by the first write.
    explicit SaveManager(std::filesystem::path data_dir);

    // $XDG_DATA_HOME/<game dir>, else ~/.local/share/<game dir>; empty when
    // neither variable is usable.
    static std::filesystem::path default_data_dir();

    const std::filesystem::path& save_path() const { return save_path_; }
    const ProfileData& data() const { return data_; }

    // Reads the file over the defaults, once at start-up, and removes the
    // temporary files killed writers left behind. A file that cannot be read or
    // parsed as a whole gives the defaults and is moved aside to a dated
    // backup beside it before the first write (one line on standard error
    // says where); when it cannot be moved, nothing is ever written over it.
    // Only a regular file of at most MAX_FILE_BYTES is read: anything else is
    // left alone, and the profile is then not saved at all; so is a file that
    // may not be opened (permission is not damage).
    void load_save();
    // Writes the whole profile. The text goes to a temporary file beside the
    // profile that is this writer's alone, is flushed to disk, read back and
    // compared, and only then renamed over the old file, so the profile is
    // never replaced by an empty or partial one. Failures are silent
    // to the player; the first one prints a line on standard error.
    void save_data();
    // From now on the game's keys are written out here and the rest of the
    // work is `writer`'s (which must outlive this store or be unset first):
    // it adds the keys of a newer build, whose text it makes once, and writes
    // the file, so the caller never waits for the disk nor for a large
    // profile. Null writes at once again. The file and its safety are the same.
    void write_in_background(BackgroundWriter* writer);
    // Returns once every write handed to the background writer is on disk.
    void wait_for_writes();
    // Writes `text` to `path` through a temporary file beside it, flushed to
    // disk and renamed over the old file; 0 or the errno that stopped it.
    static int write_profile_file(const std::filesystem::path& path, const std::string& text);

    void save_manager_prefs(const std::string& first_name, const std::string& last_name,
                            const std::string& tactic_id, const std::string& difficulty_id = "normal");
    void record_reign_start();
    void record_card_played(const std::string& character_id);
    void record_match_result(std::string_view outcome);
    void record_cup_won();
    void record_league_won();
    // Raises the bests where strictly greater and records a new ending; true
    // exactly when the ending was new.
    bool record_run_end(std::int64_t total_steps, std::int64_t season, std::int64_t points,
                        const std::string& ending_id);
    // True and written on the first unlock of a non-empty id; otherwise
    // false and nothing is written.
    bool unlock_trophy(const std::string& trophy_id);

    bool has_trophy(std::string_view trophy_id) const;
    bool has_ending(std::string_view ending_id) const;
    bool is_character_discovered(std::string_view char_id) const;

    // The keys the rules write (every key but the two switches and the keys of
    // a newer build), as the run file keeps a copy of them.
    static bool same_statistics(const ProfileData& a, const ProfileData& b);
    // Takes those keys from `snapshot` and writes the profile: a saved run
    // brings the profile back to the moment it was saved, so an answer that
    // reached the profile but not the run is neither lost nor counted twice.
    void restore_statistics(const ProfileData& snapshot);

    bool is_sfx_enabled() const { return data_.sfx_enabled; }
    bool is_music_enabled() const { return data_.music_enabled; }
    void set_sfx_enabled(bool enabled);
    void set_music_enabled(bool enabled);

    // True when the stored profile exists but may not be opened (EACCES,
    // EPERM: another user's file, mode 000): it is left alone and nothing
    // is saved this run. The game says so once, in a toast.
    bool is_blocked_by_permission() const { return blocked_by_permission_; }

    // Number of writes attempted since construction (tools and tests).
    std::uint64_t write_count() const { return write_count_; }
    // False once the stored file must be protected from being overwritten.
    bool is_saving() const { return !save_path_.empty() && !saving_disabled_; }

private:
    // Moves the unreadable profile to a dated name beside it; false when it
    // stays where it is.
    bool set_aside_unreadable_file();
    void report_write_failure(int error_code);
    // Drops what a write may not carry (see MAX_LIST_IDS and the rest); says
    // so on stderr the first time.
    void fit_to_caps();

    std::filesystem::path save_path_;
    ProfileData data_;
    std::uint64_t write_count_ = 0;
    std::string unreadable_reason_;  // non-empty: set the file aside before writing
    bool saving_disabled_ = false;
    bool write_failure_reported_ = false;
    bool blocked_by_permission_ = false;
    bool caps_reported_ = false;
    BackgroundWriter* background_ = nullptr;
    // The keys a newer build wrote (null: none), shared with the writes in flight.
    std::shared_ptr<NewerBuildKeys> newer_keys_;
};

// Drops what a write may not carry (see SaveManager::MAX_LIST_IDS and the
// rest), so that the written file is always read back: within `file_limit`
// bytes as a whole, as long as the game's own keys are.
ProfileTrim fit_profile_to_caps(ProfileData& data, std::size_t file_limit = SaveManager::MAX_FILE_BYTES);

}  // namespace veldar
