#include "profile/SaveManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "content/StoredJson.h"

namespace veldar {

namespace {

using nlohmann::ordered_json;

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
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
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

nlohmann::ordered_json profile_to_json(const ProfileData& d) {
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
    j["last_difficulty"] = d.last_difficulty;
    for (const auto& [key, item] : d.other_keys.items())
        if (!j.contains(key)) j[key] = item;
    return j;
}

namespace {
// The keys of profile_to_json, which reading must not count as unknown.
bool is_profile_key(std::string_view key) {
    static const ordered_json known = profile_to_json(ProfileData{});
    return known.contains(key);
}

void bump(std::int64_t& count) { count = stored::saturating_add(count, 1); }

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d-%H%M%S", &tm);
    return out;
}

// Renames without replacing an existing file; false (errno set) when the
// target exists or the rename fails.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifndef __EMSCRIPTEN__  // the browser's file system has no such flag
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the flag: check first, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}
}  // namespace

ProfileData profile_from_json(const ordered_json& value) {
    ProfileData d;
    if (!value.is_object()) return d;
    for (auto [key, count] : {std::pair{"reign_count", &d.reign_count}, {"best_weeks", &d.best_weeks},
                              {"best_seasons", &d.best_seasons}, {"best_points", &d.best_points},
                              {"total_cards_played", &d.total_cards_played}, {"total_wins", &d.total_wins},
                              {"total_draws", &d.total_draws}, {"total_losses", &d.total_losses},
                              {"total_cups_won", &d.total_cups_won}, {"total_leagues_won", &d.total_leagues_won}})
        *count = stored::whole(value, key, *count);
    d.unlocked_endings = stored::string_list(value, "unlocked_endings", d.unlocked_endings);
    d.unlocked_trophies = stored::string_list(value, "unlocked_trophies", d.unlocked_trophies);
    d.discovered_characters = stored::string_list(value, "discovered_characters", d.discovered_characters);
    d.sfx_enabled = stored::flag(value, "sfx_enabled", d.sfx_enabled);
    d.music_enabled = stored::flag(value, "music_enabled", d.music_enabled);
    d.last_manager_first = stored::text(value, "last_manager_first", d.last_manager_first);
    d.last_manager_last = stored::text(value, "last_manager_last", d.last_manager_last);
    d.last_tactic_id = stored::text(value, "last_tactic_id", d.last_tactic_id);
    d.last_difficulty = stored::text(value, "last_difficulty", d.last_difficulty);
    for (const auto& [key, item] : value.items())
        if (!is_profile_key(key)) d.other_keys[key] = item;
    return d;
}

SaveManager::SaveManager(std::filesystem::path data_dir) {
    if (!data_dir.empty()) save_path_ = std::move(data_dir) / SAVE_FILE_NAME;
}

std::filesystem::path SaveManager::default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / GAME_DIR_NAME;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / GAME_DIR_NAME;
    return {};
}

void SaveManager::load_save() {
    if (save_path_.empty()) return;
    // A finished or half-written temporary file of a killed write: the
    // profile itself is always whole, so the leftover is only in the way.
    auto temp = save_path_;
    temp += ".tmp";
    struct stat st {};
    if (::lstat(temp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(temp.c_str());

    const auto file = stored::read_regular_file(save_path_, MAX_FILE_BYTES);
    switch (file.status) {
    case stored::FileRead::missing:
        return;
    case stored::FileRead::not_regular:
        saving_disabled_ = true;
        std::cerr << "SaveManager: " << save_path_.string()
                  << " is not a regular file; it is left alone and the profile will not be saved.\n";
        return;
    case stored::FileRead::too_large:
        saving_disabled_ = true;
        std::cerr << "SaveManager: " << save_path_.string() << " is larger than " << MAX_FILE_BYTES / (1024 * 1024)
                  << " MB and cannot be a profile; it is left alone and the profile will not be saved.\n";
        return;
    case stored::FileRead::unreadable:
        unreadable_reason_ = std::strerror(file.error_code);
        return;
    case stored::FileRead::ok:
        break;
    }
    const auto parsed = stored::parse_object(file.text);
    if (!parsed) {
        unreadable_reason_ = "it does not hold a JSON object";
        return;
    }
    data_ = profile_from_json(*parsed);
    other_keys_text_ready_ = false;
}

bool SaveManager::set_aside_unreadable_file() {
    const auto dir = save_path_.parent_path();
    const auto stem = save_path_.stem().string();
    const auto stamp = utc_stamp();
    for (int n = 0; n < 100; ++n) {
        const auto backup =
            dir / (stem + ".unreadable-" + stamp + (n ? "-" + std::to_string(n) : std::string()) + ".json");
        if (rename_no_replace(save_path_, backup)) {
            std::cerr << "SaveManager: the profile could not be read (" << unreadable_reason_ << "); it was moved to "
                      << backup.string() << " and a new one is started.\n";
            return true;
        }
        if (errno == ENOENT) return true;  // gone meanwhile: nothing left to protect
        if (errno != EEXIST) break;
    }
    std::cerr << "SaveManager: the profile at " << save_path_.string() << " could not be read ("
              << unreadable_reason_ << ") nor moved aside (" << std::strerror(errno)
              << "); playing on without saving so that it is not overwritten.\n";
    return false;
}

void SaveManager::report_write_failure(int error_code) {
    if (write_failure_reported_) return;
    write_failure_reported_ = true;
    std::cerr << "SaveManager: the profile could not be written to " << save_path_.string() << " ("
              << std::strerror(error_code) << "); play goes on and later changes will be tried again.\n";
}

void SaveManager::save_data() {
    ++write_count_;
    if (save_path_.empty() || saving_disabled_) return;
    if (!unreadable_reason_.empty()) {
        if (!set_aside_unreadable_file()) {
            saving_disabled_ = true;
            return;
        }
        unreadable_reason_.clear();
    }
    // A name that is not valid UTF-8 must not cost the write (or throw out of
    // the rules): broken bytes are stored as U+FFFD.
    std::string text = profile_text();
    if (background_) {
        background_->submit(save_path_, std::move(text), write_profile_file);
        return;
    }
    if (const int error_code = write_profile_file(save_path_, text)) report_write_failure(error_code);
}

int SaveManager::write_profile_file(const std::filesystem::path& path, const std::string& text) {
    const auto dir = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    auto temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno;
    const bool written = write_all(fd, text) && ::fsync(fd) == 0;
    int error_code = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed) error_code = errno;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error_code == 0) error_code = errno;
        ::unlink(temp.c_str());
        return error_code != 0 ? error_code : EIO;
    }
    sync_directory(dir);
    return 0;
}

// The text of profile_to_json(data_), as dump(1, '\t') writes it. The keys a
// newer build wrote never change in play, so their part of the text is made
// once and set after the game's own keys; a large one then costs no more than
// the game's keys to save.
std::string SaveManager::profile_text() {
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    if (data_.other_keys.empty()) return profile_to_json(data_).dump(1, '\t', ' ', replace) + "\n";
    if (!other_keys_text_ready_) {
        other_keys_text_.clear();
        for (const auto& [key, item] : data_.other_keys.items()) {
            if (!other_keys_text_.empty()) other_keys_text_ += ",\n";
            // One level deeper than on its own: a tab after each line break
            // (strings hold theirs escaped).
            std::string value = item.dump(1, '\t', true, replace);
            other_keys_text_ += "\t" + nlohmann::json(key).dump(-1, ' ', true, replace) + ": ";
            for (const char c : value) {
                other_keys_text_ += c;
                if (c == '\n') other_keys_text_ += '\t';
            }
        }
        other_keys_text_ready_ = true;
    }
    ordered_json others;
    others.swap(data_.other_keys);
    std::string text = profile_to_json(data_).dump(1, '\t', ' ', replace);
    others.swap(data_.other_keys);
    // The game's keys end in "\n}": the others go before the brace.
    text.resize(text.size() - 2);
    text.reserve(text.size() + other_keys_text_.size() + 8);
    text += ",\n";
    text += other_keys_text_;
    text += "\n}\n";
    return text;
}

void SaveManager::write_in_background(BackgroundWriter* writer) {
    if (background_ && background_ != writer) background_->wait();
    background_ = writer;
}

void SaveManager::wait_for_writes() {
    if (background_) background_->wait();
}

void SaveManager::save_manager_prefs(const std::string& first_name, const std::string& last_name,
                                     const std::string& tactic_id, const std::string& difficulty_id) {
    data_.last_manager_first = first_name;
    data_.last_manager_last = last_name;
    data_.last_tactic_id = tactic_id;
    data_.last_difficulty = difficulty_id;
    save_data();
}

void SaveManager::record_reign_start() {
    bump(data_.reign_count);
    save_data();
}

void SaveManager::record_card_played(const std::string& character_id) {
    bump(data_.total_cards_played);
    if (!character_id.empty() && character_id != "matchday" &&
        !contains(data_.discovered_characters, character_id))
        data_.discovered_characters.push_back(character_id);
    save_data();
}

void SaveManager::record_match_result(std::string_view outcome) {
    if (outcome == "win") bump(data_.total_wins);
    else if (outcome == "draw") bump(data_.total_draws);
    else if (outcome == "loss") bump(data_.total_losses);
    save_data();
}

void SaveManager::record_cup_won() {
    bump(data_.total_cups_won);
    save_data();
}

void SaveManager::record_league_won() {
    bump(data_.total_leagues_won);
    save_data();
}

bool SaveManager::record_run_end(std::int64_t total_steps, std::int64_t season, std::int64_t points,
                                 const std::string& ending_id) {
    data_.best_weeks = std::max(data_.best_weeks, total_steps);
    data_.best_seasons = std::max(data_.best_seasons, season);
    data_.best_points = std::max(data_.best_points, points);
    bool is_new = false;
    if (!ending_id.empty() && !contains(data_.unlocked_endings, ending_id)) {
        data_.unlocked_endings.push_back(ending_id);
        is_new = true;
    }
    save_data();
    return is_new;
}

bool SaveManager::unlock_trophy(const std::string& trophy_id) {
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
