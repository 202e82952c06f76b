#include "profile/SaveManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "content/StoredJson.h"
#include "profile/AtomicFile.h"

namespace veldar {

// The keys a newer build wrote, carried into every write after the game's
// own. Their text is made once, by the first write (on the writer's thread
// when there is one), and then only copied in, so a profile of megabytes
// costs the frame what a small one does. The store and its writes in flight
// share it; the writes run one at a time, the lock is for safety alone.
class NewerBuildKeys {
public:
    explicit NewerBuildKeys(nlohmann::ordered_json keys);
    // The whole file: `own` (the game's keys, ending in "\n}") with these
    // keys set before its brace, as dumping the whole profile writes them.
    // A key that would take the file past `limit` bytes is dropped for good
    // (said once on standard error).
    std::string splice(const std::string& own, std::size_t limit);

private:
    std::mutex mutex_;
    nlohmann::ordered_json keys_;     // until their text is made
    std::vector<std::string> texts_;  // each key as the file holds it
    bool made_ = false;
    bool drop_reported_ = false;
};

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

ProfileData profile_from_json(const ordered_json& value) { return profile_from_json(ordered_json(value)); }

ProfileData profile_from_json(ordered_json&& value) {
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
    for (auto& [key, item] : value.get_ref<ordered_json::object_t&>())
        if (!is_profile_key(key)) d.other_keys[key] = std::move(item);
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
    auto parsed = stored::parse_object(file.text);
    if (!parsed) {
        unreadable_reason_ = "it does not hold a JSON object";
        return;
    }
    data_ = profile_from_json(std::move(*parsed));
    newer_keys_.reset();
    if (!data_.other_keys.empty()) newer_keys_ = std::make_shared<NewerBuildKeys>(std::move(data_.other_keys));
    data_.other_keys = ordered_json::object();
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

// One key of a newer build as the whole profile's dump(1, '\t') writes it,
// one level in: a tab, the key, and the value with a tab after each line
// break (strings hold theirs escaped).
std::string newer_key_text(const std::string& key, const ordered_json& value) {
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    const std::string dumped = value.dump(1, '\t', true, replace);
    std::string text = "\t" + nlohmann::json(key).dump(-1, ' ', true, replace) + ": ";
    text.reserve(text.size() + dumped.size() + dumped.size() / 16);
    for (const char c : dumped) {
        text += c;
        if (c == '\n') text += '\t';
    }
    return text;
}

// The game's own keys as the file holds them, ending in "\n}" (no newer keys).
std::string own_keys_text(const ProfileData& data) {
    return profile_to_json(data).dump(1, '\t', ' ', nlohmann::json::error_handler_t::replace);
}

// Bytes the file holds past the game's own text ("\n}"): its last line
// break, and ",\n" before each newer key.
constexpr std::size_t FILE_END_BYTES = 1;
constexpr std::size_t KEY_SEPARATOR_BYTES = 2;

}  // namespace

NewerBuildKeys::NewerBuildKeys(nlohmann::ordered_json keys) : keys_(std::move(keys)) {}

std::string NewerBuildKeys::splice(const std::string& own, std::size_t limit) {
    std::lock_guard lock(mutex_);
    if (!made_) {
        for (const auto& [key, value] : keys_.get_ref<const nlohmann::ordered_json::object_t&>())
            texts_.push_back(newer_key_text(key, value));
        keys_ = nlohmann::ordered_json();  // its many small parts are freed here, not on the frame
        made_ = true;
    }
    std::size_t bytes = own.size() + FILE_END_BYTES;
    std::size_t dropped = 0;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (bytes + KEY_SEPARATOR_BYTES + it->size() > limit) {
            it = texts_.erase(it);
            ++dropped;
            continue;
        }
        bytes += KEY_SEPARATOR_BYTES + it->size();
        ++it;
    }
    if (dropped && !drop_reported_) {
        drop_reported_ = true;
        std::cerr << "SaveManager: " << dropped << " keys of a newer build would take the profile past "
                  << limit / (1024 * 1024) << " MB; they are dropped so that it stays readable.\n";
    }
    std::string text;
    text.reserve(bytes);
    text.append(own, 0, own.size() - 2);  // the game's keys end in "\n}": the others go before the brace
    for (const std::string& key : texts_) {
        text += ",\n";
        text += key;
    }
    text += "\n}\n";
    return text;
}

namespace {

// The keys a newer build wrote, kept in their order while the whole file
// stays within the read limit.
void fit_other_keys_to_cap(ProfileData& data, std::size_t file_limit, ProfileTrim& trim) {
    if (data.other_keys.empty()) return;
    ordered_json others = std::exchange(data.other_keys, ordered_json::object());
    std::size_t bytes = own_keys_text(data).size() + FILE_END_BYTES;
    for (auto& [key, item] : others.get_ref<ordered_json::object_t&>()) {
        const std::size_t size = KEY_SEPARATOR_BYTES + newer_key_text(key, item).size();
        if (bytes + size > file_limit) {
            ++trim.keys;
            continue;
        }
        bytes += size;
        data.other_keys[key] = std::move(item);
    }
}

}  // namespace

ProfileTrim fit_profile_to_caps(ProfileData& data, std::size_t file_limit) {
    ProfileTrim trim;
    fit_lists_to_caps(data, trim);
    fit_other_keys_to_cap(data, file_limit, trim);
    return trim;
}

void SaveManager::fit_to_caps() {
    ProfileTrim trim;
    // The keys of a newer build are fitted as their text is set in (NewerBuildKeys).
    fit_lists_to_caps(data_, trim);
    if (trim.any() && !caps_reported_) {
        caps_reported_ = true;
        std::cerr << "SaveManager: the profile holds more than a profile may (" << trim.ids << " ids or names past "
                  << MAX_LIST_IDS << " a list or " << MAX_ID_BYTES
                  << " bytes); they are dropped so that it stays readable.\n";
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
    std::string text = own_keys_text(data_);
    if (text.size() + FILE_END_BYTES > MAX_FILE_BYTES) {  // the caps keep it far below; never write what cannot be read back
        report_write_failure(EFBIG);
        return;
    }
    BackgroundWriter::WriteFunction write = write_profile_file;
    if (newer_keys_) {
        // The keys of a newer build are set in by the write itself, so a large
        // profile costs the caller what a small one does.
        write = [keys = newer_keys_](const std::filesystem::path& path, const std::string& own) {
            return write_profile_file(path, keys->splice(own, MAX_FILE_BYTES));
        };
    } else {
        text += "\n";
    }
    if (background_) {
        background_->submit(save_path_, std::move(text), std::move(write));
        return;
    }
    if (const int error_code = write(save_path_, text)) report_write_failure(error_code);
}

// On the background writer's thread: only its arguments are touched.
int SaveManager::write_profile_file(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return stored::write_file_atomically(path, text);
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
