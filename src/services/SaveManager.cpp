/*
 * Keeps the player's lasting profile in memory and stores it as one JSON file. The recording and
 * setting methods change data_ and then rewrite the whole file through save_data, so there is no
 * separate flush. Reading is lenient field by field, while writing goes to a temporary file that
 * is renamed over the real one. The constructor only works out the path: load_save has to run
 * before the first recording call, or that call would write a fresh profile over the stored one.
 */
#include "services/SaveManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace veldar {

namespace {

using nlohmann::json;

// Leaves out untouched when the key is absent or not a number, so the caller's default stands.
// Numbers that do not fit are clamped to the int64 range instead of wrapping.
void read_count(const json& object, const char* key, std::int64_t& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_number_integer()) {
        // The library counts unsigned values as integers too, so they are told apart here:
        // 9223372036854775808 is one past the int64 maximum and becomes that maximum.
        if (it->is_number_unsigned()) {
            const auto v = it->get<std::uint64_t>();
            out = v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                      ? std::numeric_limits<std::int64_t>::max()
                      : static_cast<std::int64_t>(v);
        } else {
            out = it->get<std::int64_t>();
        }
    } else if (it->is_number_float()) {
        // Fractions are cut towards zero, so 12.9 is read as 12 and -12.9 as -12.
        const double v = std::trunc(it->get<double>());
        constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
        // The int64 maximum has no exact double and rounds up to 2^63. The test below therefore
        // uses >=, because casting 2^63 itself back to int64 would be undefined.
        constexpr double hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
        out = v <= lo ? std::numeric_limits<std::int64_t>::min()
              : v >= hi ? std::numeric_limits<std::int64_t>::max()
                        : static_cast<std::int64_t>(v);
    }
}

void read_flag(const json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_boolean()) out = it->get<bool>();
}

void read_text(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) out = it->get<std::string>();
}

// Keeps the string items of a stored list, each once, in stored order.
void read_list(const json& object, const char* key, std::vector<std::string>& out) {
    const auto it = object.find(key);
    // A missing key or another type keeps the list as it was; a stored empty array does replace
    // it.
    if (it == object.end() || !it->is_array()) return;
    // The items are gathered apart and moved out at the end. A stored ["a", 3, "b", "a"] gives a,
    // b.
    std::vector<std::string> items;
    for (const auto& item : *it) {
        if (!item.is_string()) continue;
        auto text = item.get<std::string>();
        if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(std::move(text));
    }
    out = std::move(items);
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Writes the whole text or returns false. write may take only part of it, so the pointer and the
// remaining count advance by what was accepted: with 100 bytes and a first result of 60, the next
// call offers the last 40.
bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal that interrupts the call before anything is written is no failure; the same
            // piece is offered again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; best effort.
void sync_directory(const std::filesystem::path& dir) {
    // On Linux a rename is an entry in the directory, so syncing the file alone does not make it
    // last. When the directory cannot be opened the save still counts.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

nlohmann::ordered_json profile_to_json(const ProfileData& d) {
    // The ordered type keeps the keys in the order of these lines, so the file's layout stays the
    // same from one save to the next. Each key has to match its reader in profile_from_json, or
    // the field returns to its default at the next load.
    nlohmann::ordered_json j;
    j["reign_count"] = d.reign_count;
    j["best_weeks"] = d.best_weeks;
    j["best_seasons"] = d.best_seasons;
    j["best_points"] = d.best_points;
    j["total_cards_played"] = d.total_cards_played;
    j["total_wins"] = d.total_wins;
    j["total_draws"] = d.total_draws;
    j["total_losses"] = d.total_losses;
    j["total_cups_won"] = d.total_cups_won;
    j["total_leagues_won"] = d.total_leagues_won;
    j["unlocked_endings"] = d.unlocked_endings;
    j["unlocked_trophies"] = d.unlocked_trophies;
    j["discovered_characters"] = d.discovered_characters;
    j["sfx_enabled"] = d.sfx_enabled;
    j["music_enabled"] = d.music_enabled;
    j["last_manager_first"] = d.last_manager_first;
    j["last_manager_last"] = d.last_manager_last;
    j["last_tactic_id"] = d.last_tactic_id;
    return j;
}

ProfileData profile_from_json(const nlohmann::json& value) {
    // Starts from the defaults of ProfileData, and the readers overwrite just the fields present
    // with a usable type. A profile lacking a newer key therefore still loads.
    ProfileData d;
    if (!value.is_object()) return d;
    read_count(value, "reign_count", d.reign_count);
    read_count(value, "best_weeks", d.best_weeks);
    read_count(value, "best_seasons", d.best_seasons);
    read_count(value, "best_points", d.best_points);
    read_count(value, "total_cards_played", d.total_cards_played);
    read_count(value, "total_wins", d.total_wins);
    read_count(value, "total_draws", d.total_draws);
    read_count(value, "total_losses", d.total_losses);
    read_count(value, "total_cups_won", d.total_cups_won);
    read_count(value, "total_leagues_won", d.total_leagues_won);
    read_list(value, "unlocked_endings", d.unlocked_endings);
    read_list(value, "unlocked_trophies", d.unlocked_trophies);
    read_list(value, "discovered_characters", d.discovered_characters);
    read_flag(value, "sfx_enabled", d.sfx_enabled);
    read_flag(value, "music_enabled", d.music_enabled);
    read_text(value, "last_manager_first", d.last_manager_first);
    read_text(value, "last_manager_last", d.last_manager_last);
    read_text(value, "last_tactic_id", d.last_tactic_id);
    return d;
}

SaveManager::SaveManager(std::filesystem::path data_dir) {
    // An empty directory leaves save_path_ empty, which switches load_save and save_data to memory
    // only.
    if (!data_dir.empty()) save_path_ = std::move(data_dir) / SAVE_FILE_NAME;
}

std::filesystem::path SaveManager::default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG base directory rules call for absolute paths, so a relative value is passed over in
    // favour of HOME.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / GAME_DIR_NAME;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / GAME_DIR_NAME;
    // With neither variable usable the empty path is returned, which the constructor takes as no
    // file at all.
    return {};
}

// Each early return leaves data_ as it was, so a missing, unreadable or malformed file gives the
// current profile and not a half-filled one.
void SaveManager::load_save() {
    if (save_path_.empty()) return;
    std::ifstream in(save_path_, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return;
    // With exceptions off, a syntax error comes back as a discarded value, tested on the next
    // line.
    const json parsed = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return;
    data_ = profile_from_json(parsed);
}

void SaveManager::save_data() {
    // Counts requests to save, not files written: it rises even without a path or when the write
    // fails.
    ++write_count_;
    if (save_path_.empty()) return;
    // A name that is not valid UTF-8 must not cost the write (or throw out of
    // the rules): broken bytes are stored as U+FFFD.
    const std::string text =
        profile_to_json(data_).dump(1, '\t', ' ', nlohmann::json::error_handler_t::replace) + "\n";
    const auto dir = save_path_.parent_path();
    std::error_code ec;
    // The error is not examined here; if the directory is really missing, opening the temporary
    // file below fails and ends the save.
    std::filesystem::create_directories(dir, ec);

    // The temporary file sits beside the target because rename cannot cross file systems.
    auto temp = save_path_;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // The data must reach the disk before the rename, otherwise a power cut could leave the final
    // name on an incomplete file.
    const bool written = write_all(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // rename swaps the new file in as one step, so a reader finds either the old profile or the
    // new one. After any failure the old file stays and the temporary one is removed.
    if (!written || !closed || std::rename(temp.c_str(), save_path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return;
    }
    sync_directory(dir);
}

void SaveManager::save_manager_prefs(const std::string& first_name, const std::string& last_name,
                                     const std::string& tactic_id) {
    data_.last_manager_first = first_name;
    data_.last_manager_last = last_name;
    data_.last_tactic_id = tactic_id;
    save_data();
}

void SaveManager::record_reign_start() {
    ++data_.reign_count;
    save_data();
}

void SaveManager::record_card_played(const std::string& character_id) {
    ++data_.total_cards_played;
    // An empty id and "matchday" add to the total but are not characters to discover.
    if (!character_id.empty() && character_id != "matchday" &&
        !contains(data_.discovered_characters, character_id))
        data_.discovered_characters.push_back(character_id);
    save_data();
}

void SaveManager::record_match_result(std::string_view outcome) {
    // Any other outcome changes no total, though the profile is still written.
    if (outcome == "win") ++data_.total_wins;
    else if (outcome == "draw") ++data_.total_draws;
    else if (outcome == "loss") ++data_.total_losses;
    save_data();
}

void SaveManager::record_cup_won() {
    ++data_.total_cups_won;
    save_data();
}

void SaveManager::record_league_won() {
    ++data_.total_leagues_won;
    save_data();
}

bool SaveManager::record_run_end(std::int64_t total_steps, std::int64_t season, std::int64_t points,
                                 const std::string& ending_id) {
    // Each record is kept on its own, so the three bests may come from different runs.
    data_.best_weeks = std::max(data_.best_weeks, total_steps);
    data_.best_seasons = std::max(data_.best_seasons, season);
    data_.best_points = std::max(data_.best_points, points);
    bool is_new = false;
    if (!ending_id.empty() && !contains(data_.unlocked_endings, ending_id)) {
        data_.unlocked_endings.push_back(ending_id);
        is_new = true;
    }
    save_data();
    // True only when this call added the ending; an empty or already known id gives false, but the
    // bests are saved all the same.
    return is_new;
}

bool SaveManager::unlock_trophy(const std::string& trophy_id) {
    // Returns before save_data, so asking again for a trophy already held costs no write.
    if (trophy_id.empty() || contains(data_.unlocked_trophies, trophy_id)) return false;
    data_.unlocked_trophies.push_back(trophy_id);
    save_data();
    return true;
}

bool SaveManager::has_trophy(std::string_view id) const { return contains(data_.unlocked_trophies, id); }
bool SaveManager::has_ending(std::string_view id) const { return contains(data_.unlocked_endings, id); }
bool SaveManager::is_character_discovered(std::string_view id) const {
    return contains(data_.discovered_characters, id);
}

void SaveManager::set_sfx_enabled(bool enabled) {
    data_.sfx_enabled = enabled;
    save_data();
}

void SaveManager::set_music_enabled(bool enabled) {
    data_.music_enabled = enabled;
    save_data();
}

}  // namespace veldar
