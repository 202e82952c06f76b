/*
 * Loads the player's settings from a JSON file into memory and writes them back. A load passes the
 * file's text through a size-capped read, a parse and a per-key check, collecting a warning for
 * each problem it reports. Two tables of key names and member pointers drive both reading and
 * writing, so the two directions agree on the names. Unrecognized keys are held beside the
 * settings and merged into the next write, so load must run before the first save, or that save
 * drops them from the file.
 */
#include "profile/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace veldar {

namespace {

// Ties a JSON key to the member it fills. A boolean setting added as a row in the table below is
// read, written and recognized as known without further code.
struct BoolKey {
    const char* key;
    bool Settings::*field;
};
constexpr BoolKey BOOL_KEYS[] = {
    {"reduced_motion", &Settings::reduced_motion},
    {"high_contrast", &Settings::high_contrast},
    {"large_text", &Settings::large_text},
    {"fullscreen", &Settings::fullscreen},
    {"auto_update_check", &Settings::auto_update_check},
};
struct VolumeKey {
    const char* key;
    int Settings::*field;
};
constexpr VolumeKey VOLUME_KEYS[] = {{"music_volume", &Settings::music_volume},
                                     {"effects_volume", &Settings::effects_volume}};
constexpr const char* UPDATE_SERVER_KEY = "update_server";

// Used by take() to separate the keys that from_json handles from those that are only carried
// along. A known key with a rejected value still counts as known, so the bad value is not kept.
bool is_known_key(const std::string& key) {
    if (key == UPDATE_SERVER_KEY) return true;
    for (const auto& k : BOOL_KEYS)
        if (key == k.key) return true;
    for (const auto& k : VOLUME_KEYS)
        if (key == k.key) return true;
    return false;
}

}  // namespace

// Checks the text alone, without resolving or contacting anything. The scheme must be lower case,
// and the address must be longer than the scheme itself.
bool is_https_server_address(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    // Taking the character as unsigned matters: with a signed char, bytes from 0x80 up would be
    // negative and fall under the 0x20 test.
    const auto bad = [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '?' || c == '#' || c == '@' || c == '\\'; };
    if (std::any_of(url.begin(), url.end(), bad)) return false;
    const std::string rest = url.substr(scheme.size());
    // The host ends at the first colon or slash, or at the end of the text. A remainder of
    // ":8443/list" therefore has an empty host and is refused.
    return !rest.substr(0, rest.find_first_of(":/")).empty();
}

std::filesystem::path user_config_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG base directory rules ask, and the lookup falls
    // through to HOME.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / CONFIG_DIR_NAME;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / CONFIG_DIR_NAME;
    return {};
}

SettingsStore::SettingsStore(std::filesystem::path config_dir, std::filesystem::path old_dir)
    : dir_(std::move(config_dir)), old_dir_(std::move(old_dir)) {}

// An empty directory stays empty here; joining the file name to it would give a relative path in
// the working directory.
std::filesystem::path SettingsStore::file() const { return dir_.empty() ? dir_ : dir_ / SETTINGS_FILE_NAME; }

// Starts from the defaults and overwrites a field only when its value passes, so an absent key
// keeps its default without a warning.
Settings SettingsStore::from_json(const nlohmann::json& object, std::vector<std::string>& warnings) {
    Settings s;
    if (!object.is_object()) return s;
    for (const auto& k : VOLUME_KEYS) {
        const auto it = object.find(k.key);
        if (it == object.end()) continue;
        // Whole numbers only: 80.0 counts as 80, 80.5 and "80" do not.
        const double v = it->is_number() ? it->get<double>() : -1.0;
        // A value that is not a number arrives as -1 and fails the range test. 80.5 fails because
        // its floor is 80. The negated form also rejects NaN, so the cast below only sees whole
        // numbers from 0 to 100.
        if (!(v >= 0 && v <= Settings::VOLUME_MAX && v == std::floor(v)))
            warnings.push_back(std::string(k.key) + " must be a whole number from 0 to 100; using 100");
        else s.*k.field = static_cast<int>(v);
    }
    for (const auto& k : BOOL_KEYS) {
        const auto it = object.find(k.key);
        if (it == object.end()) continue;
        if (!it->is_boolean()) warnings.push_back(std::string(k.key) + " must be true or false; using its default");
        else s.*k.field = it->get<bool>();
    }
    if (const auto it = object.find(UPDATE_SERVER_KEY); it != object.end()) {
        if (it->is_string() && is_https_server_address(it->get<std::string>())) s.update_server = it->get<std::string>();
        else warnings.push_back("update_server must be an https:// address; using the built-in update server");
    }
    return s;
}

// Known keys are written last and so win over an equal name in `unknown`.
nlohmann::json SettingsStore::to_json(const Settings& s, const nlohmann::json& unknown) {
    nlohmann::json out = unknown.is_object() ? unknown : nlohmann::json::object();
    for (const auto& k : VOLUME_KEYS) out[k.key] = s.*k.field;
    for (const auto& k : BOOL_KEYS) out[k.key] = s.*k.field;
    // An empty server is left out of the file rather than written as "", which from_json would
    // reject with a warning on the next load.
    if (!s.update_server.empty()) out[UPDATE_SERVER_KEY] = s.update_server;
    else out.erase(UPDATE_SERVER_KEY);
    return out;
}

// The checks use the open descriptor, not the path, so the file that was checked is the one that
// is read.
bool SettingsStore::read_text(const std::filesystem::path& path, std::string& text) {
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that part of the path is not a directory, so the file is as absent as with
        // ENOENT.
        if (errno != ENOENT && errno != ENOTDIR) warnings_.push_back(path.string() + ": cannot be opened");
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        warnings_.push_back(path.string() + ": not a regular file; using the default settings");
        ok = false;
    } else if (ok && static_cast<std::uintmax_t>(st.st_size) > MAX_SETTINGS_BYTES) {
        warnings_.push_back(path.string() + ": larger than " + std::to_string(MAX_SETTINGS_BYTES) +
                            " bytes; using the default settings");
        ok = false;
    }
    if (ok) {
        // The cap holds even for a file that grows while it is read.
        text.assign(static_cast<std::size_t>(MAX_SETTINGS_BYTES) + 1, '\0');
        std::size_t got = 0;
        // A read may return fewer bytes than asked for, so it repeats until end of file or a full
        // buffer. The buffer is one byte over the cap: 65536 bytes pass, while a 65537th shows
        // that the file outgrew its checked size.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (got > MAX_SETTINGS_BYTES) ok = false;
        text.resize(std::min(got, text.size()));
        if (!ok) warnings_.push_back(path.string() + ": cannot be read; using the default settings");
    }
    ::close(fd);
    return ok;
}

// Replaces the settings and the unknown keys only when the text is a JSON object; otherwise both
// keep what load() reset them to.
void SettingsStore::take(const std::string& text, const std::filesystem::path& from) {
    const auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        warnings_.push_back(from.string() + ": not a JSON object; using the default settings");
        return;
    }
    std::vector<std::string> problems;
    settings_ = from_json(parsed, problems);
    // from_json does not know where its object came from, so the path is put in front of each
    // problem here.
    for (auto& p : problems) warnings_.push_back(from.string() + ": " + p);
    unknown_ = nlohmann::json::object();
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        if (!is_known_key(it.key())) unknown_[it.key()] = it.value();
}

// Resets everything first, so a repeated call carries nothing over from the previous one.
const Settings& SettingsStore::load() {
    settings_ = Settings{};
    unknown_ = nlohmann::json::object();
    warnings_.clear();
    if (dir_.empty()) return settings_;
    std::string text;
    if (read_text(file(), text)) {
        take(text, file());
        return settings_;
    }
    std::error_code ec;
    // Only a missing file sends us to the old place: a bad one here stands.
    if (std::filesystem::symlink_status(file(), ec).type() != std::filesystem::file_type::not_found) return settings_;
    // The symlink_status test above does not follow links, so a dangling link in the new place
    // also counts as present and stops the move.
    if (old_dir_.empty() || old_dir_ == dir_) return settings_;
    const auto old_file = old_dir_ / SETTINGS_FILE_NAME;
    if (!read_text(old_file, text)) return settings_;
    take(text, old_file);
    // Moved: written in the new place first, and only then removed from the old.
    if (write_file(to_json(settings_, unknown_))) std::filesystem::remove(old_file, ec);
    return settings_;
}

// Memory is updated before the write and is not rolled back, so the new choice holds for this run
// even when false is returned.
bool SettingsStore::save(const Settings& next) {
    settings_ = next;
    return write_file(to_json(settings_, unknown_));
}

bool SettingsStore::write_file(const nlohmann::json& object) {
    if (dir_.empty()) return false;
    std::error_code ec;
    // Only a directory created here is narrowed to owner access; an existing one keeps its
    // permissions.
    if (!std::filesystem::is_directory(dir_, ec)) {
        std::filesystem::create_directories(dir_, ec);
        if (ec) return false;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    }
    const auto tmp = dir_ / (std::string(SETTINGS_FILE_NAME) + ".tmp");
    {
        // Truncation discards whatever an interrupted save left under the temporary name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << object.dump(1, '\t') << '\n';
        // Pushes out buffered bytes so that a failed write shows in the stream state tested next.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // The bytes reach the disk before the name points at them.
    if (const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // Both names are in one directory, hence normally on one filesystem, where rename replaces the
    // old file in a single step.
    std::filesystem::rename(tmp, file(), ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace veldar
