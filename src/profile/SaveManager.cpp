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
#include "profile/AtomicFile.h"

namespace veldar {

namespace {

using nlohmann::ordered_json;

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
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
    // Finished or half-written temporary files of killed writes: the profile
    // itself is always whole, so a leftover is only in the way.
    stored::remove_stale_temp_files(save_path_);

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
        // Another user's file, or one shut away: intact for all we know, and
        // not ours to move or replace.
        if (file.error_code == EACCES || file.error_code == EPERM) {
            saving_disabled_ = true;
            blocked_by_permission_ = true;
            std::cerr << "SaveManager: " << save_path_.string() << " may not be opened ("
                      << std::strerror(file.error_code)
                      << "); it is left alone and this game plays without saving.\n";
            return;
        }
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
    const auto stamp = stored::utc_stamp();
    for (int n = 0; n < 100; ++n) {
        const auto backup =
            dir / (stem + ".unreadable-" + stamp + (n ? "-" + std::to_string(n) : std::string()) + ".json");
        if (stored::rename_no_replace(save_path_, backup)) {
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

namespace {

// The lists and names: they change in play, so they are fitted at every write.
void fit_lists_to_caps(ProfileData& data, ProfileTrim& trim) {
    for (auto* list : {&data.unlocked_endings, &data.unlocked_trophies, &data.discovered_characters}) {
        const auto before = list->size();
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const std::string& id) { return id.size() > SaveManager::MAX_ID_BYTES; }),
                    list->end());
        if (list->size() > SaveManager::MAX_LIST_IDS) list->resize(SaveManager::MAX_LIST_IDS);
        trim.ids += before - list->size();
    }
    // A name past its cap goes back to its default ("" for the names).
    const ProfileData defaults;
    for (auto field : {&ProfileData::last_manager_first, &ProfileData::last_manager_last, &ProfileData::last_tactic_id,
                       &ProfileData::last_difficulty})
        if ((data.*field).size() > SaveManager::MAX_NAME_BYTES) {
            data.*field = defaults.*field;
            ++trim.ids;
        }
}

// The keys a newer build wrote: they change only when the profile is read.
void fit_other_keys_to_cap(ProfileData& data, ProfileTrim& trim) {
    if (!data.other_keys.empty()) {
        nlohmann::ordered_json kept = nlohmann::ordered_json::object();
        std::size_t bytes = 0;
        for (const auto& [key, item] : data.other_keys.items()) {
            // Measured as written: escaped, indented one level deeper per level.
            const std::size_t size =
                key.size() + item.dump(1, '\t', false, nlohmann::json::error_handler_t::replace).size();
            if (bytes + size > SaveManager::MAX_OTHER_KEYS_BYTES) {
                ++trim.keys;
                continue;
            }
            bytes += size;
            kept[key] = item;
        }
        if (trim.keys) data.other_keys = std::move(kept);
    }
}

}  // namespace

ProfileTrim fit_profile_to_caps(ProfileData& data) {
    ProfileTrim trim;
    fit_lists_to_caps(data, trim);
    fit_other_keys_to_cap(data, trim);
    return trim;
}

void SaveManager::fit_to_caps() {
    ProfileTrim trim;
    fit_lists_to_caps(data_, trim);
    // Measuring the other keys means writing them out: once after a read,
    // while their text is made for the write (profile_text) too.
    if (!other_keys_text_ready_) fit_other_keys_to_cap(data_, trim);
    if (trim.any() && !caps_reported_) {
        caps_reported_ = true;
        std::cerr << "SaveManager: the profile holds more than a profile may (" << trim.ids << " ids or names past "
                  << MAX_LIST_IDS << " a list or " << MAX_ID_BYTES << " bytes, " << trim.keys << " unknown keys past "
                  << MAX_OTHER_KEYS_BYTES / 1024 << " KB); they are dropped so that it stays readable.\n";
    }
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
    fit_to_caps();
    // A name that is not valid UTF-8 must not cost the write (or throw out of
    // the rules): broken bytes are stored as U+FFFD.
    std::string text = profile_text();
    if (text.size() > MAX_FILE_BYTES) {  // the caps keep it far below; never write what cannot be read back
        report_write_failure(EFBIG);
        return;
    }
    if (background_) {
        background_->submit(save_path_, std::move(text), write_profile_file);
        return;
    }
    if (const int error_code = write_profile_file(save_path_, text)) report_write_failure(error_code);
}

// On the background writer's thread: only its arguments are touched.
int SaveManager::write_profile_file(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return stored::write_file_atomically(path, text);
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

namespace {
ProfileData statistics_of(const ProfileData& d) {
    ProfileData out = d;
    out.sfx_enabled = ProfileData{}.sfx_enabled;
    out.music_enabled = ProfileData{}.music_enabled;
    out.other_keys = nlohmann::ordered_json::object();
    return out;
}
}  // namespace

bool SaveManager::same_statistics(const ProfileData& a, const ProfileData& b) {
    return profile_to_json(statistics_of(a)) == profile_to_json(statistics_of(b));
}

void SaveManager::restore_statistics(const ProfileData& snapshot) {
    ProfileData next = statistics_of(snapshot);
    next.sfx_enabled = data_.sfx_enabled;
    next.music_enabled = data_.music_enabled;
    next.other_keys = data_.other_keys;
    data_ = std::move(next);
    save_data();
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
