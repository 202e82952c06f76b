// The resource file system of the browser build: the packaged folders are
// plain folders of the page's preloaded file system, and a patch pack is
// read with libzip. The rules are the desktop's: virtual paths under
// "assets/" or "shaders/", nothing that climbs ("..") or starts at the root,
// and a pack's file wins over the packaged one of the same path. A packaged
// sound may be packed as Ogg Vorbis beside its WAV name (PackedSound.h): a
// read of the WAV's path then decodes it, after the pack had its turn.

#include "platform/ResourceFS.h"

#include <zip.h>

#include "platform/web/PackedSound.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <system_error>

#ifndef VELDAR_SOURCE_SHADERS_DIR
// Used when the build defines no folder of its own; default_shaders_dir() lets the environment
// override it.
#define VELDAR_SOURCE_SHADERS_DIR "/shaders"
#endif

namespace veldar {
namespace {

// A path the file system will serve: one of the two roots, then plain names.
bool virtual_path_ok(std::string_view path) {
    if (!path.starts_with("assets/") && !path.starts_with("shaders/")) return false;
    // A NUL would cut the name short once it reaches a C call, so that another file than the one
    // checked would be opened.
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash gives one last empty part, which passes:
    // list() checks a folder as "assets/audio/". An empty part anywhere else is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return false;
        if (part.empty() && end != path.size()) return false;  // "a//b"
        start = end + 1;
    }
    return true;
}

// The open pack: entry names that obey the path rules, mapped to their index.
struct Pack {
    zip_t* archive = nullptr;
    std::map<std::string, zip_uint64_t, std::less<>> files;
    // Discarding closes the archive without writing to it. mount_pack() hands the archive over as
    // soon as it is open, so each later way out closes it.
    ~Pack() {
        if (archive) zip_discard(archive);
    }
};

// One pack for the whole process, not one per ResourceFS, while the path in pack_ belongs to the
// object. mount_pack() and unmount_pack() have to keep the two in step.
std::unique_ptr<Pack>& open_pack() {
    static std::unique_ptr<Pack> pack;
    return pack;
}

// Maps a virtual path to disk without looking whether the file is there. The path must have passed
// virtual_path_ok(): whatever is not under "assets/" is taken to be under "shaders/".
std::optional<std::filesystem::path> packaged_file(const std::filesystem::path& assets, const std::filesystem::path& shaders,
                                                   std::string_view path) {
    const bool is_asset = path.starts_with("assets/");
    const std::filesystem::path& root = is_asset ? assets : shaders;
    if (root.empty()) return std::nullopt;
    // 7 and 8 are the lengths of "assets/" and "shaders/": "assets/audio/tick.wav" becomes
    // "audio/tick.wav" under the root. The rest must not begin with a slash, or the join would
    // drop the root; the refusal of "a//b" sees to that.
    return root / std::string(path.substr(is_asset ? 7 : 8));
}

}  // namespace

ResourceFS::ResourceFS() = default;

std::filesystem::path ResourceFS::default_shaders_dir() {
    if (const char* env = std::getenv("VELDAR_SHADERS"); env && *env) return env;
    return VELDAR_SOURCE_SHADERS_DIR;
}

// A folder that does not exist is kept as an empty path, which packaged_file() and list() take as
// "no such root". The result speaks for the assets alone; a lack of shaders is not reported.
// Listeners hear of a second mount, not of the first.
bool ResourceFS::mount_packaged(const std::filesystem::path& assets_dir, const std::filesystem::path& shaders_dir) {
    const bool remount = mounted_;
    std::error_code ec;
    assets_dir_ = std::filesystem::is_directory(assets_dir, ec) ? std::filesystem::absolute(assets_dir, ec) : std::filesystem::path();
    shaders_dir_ = std::filesystem::is_directory(shaders_dir, ec) ? std::filesystem::absolute(shaders_dir, ec) : std::filesystem::path();
    mounted_ = true;
    if (remount) assets_changed.emit();
    return !assets_dir_.empty();
}

// The new pack is opened and indexed in full before the old one is let go, so a failure leaves the
// mounted pack as it was.
bool ResourceFS::mount_pack(const std::filesystem::path& zip_path) {
    ensure_mounted();
    std::error_code ec;
    const auto abs = std::filesystem::absolute(zip_path, ec);
    if (ec || !std::filesystem::is_regular_file(abs, ec)) return false;
    int error = 0;
    zip_t* archive = zip_open(abs.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) return false;
    auto pack = std::make_unique<Pack>();
    pack->archive = archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name || !*name || name[std::char_traits<char>::length(name) - 1] == '/') continue;  // folders
        if (!virtual_path_ok(name)) continue;  // never reachable, as on the desktop
        // emplace keeps the first entry when a name occurs twice.
        pack->files.emplace(name, static_cast<zip_uint64_t>(i));
    }
    // This must come before the new pack is stored, since it resets open_pack(). When a pack was
    // mounted it emits assets_changed itself, so listeners hear twice: once with the packaged
    // files alone, once with the new pack.
    unmount_pack();
    open_pack() = std::move(pack);
    pack_ = abs;
    assets_changed.emit();
    return true;
}

// Pack and path are both cleared before the signal, so a listener that reads at once gets the
// packaged files.
void ResourceFS::unmount_pack() {
    if (pack_.empty()) return;
    open_pack().reset();
    pack_.clear();
    assets_changed.emit();
}

// The order is pack, plain packaged file, packed sound. A pack entry that is found but cannot be
// read ends the search with nothing; the packaged file does not stand in for it.
std::optional<std::string> ResourceFS::read(std::string_view path) const {
    if (!virtual_path_ok(path)) return std::nullopt;
    ensure_mounted();
    if (const auto& pack = open_pack()) {
        if (auto it = pack->files.find(path); it != pack->files.end()) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(pack->archive, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
            zip_file_t* f = zip_fopen_index(pack->archive, it->second, 0);
            if (!f) return std::nullopt;
            std::string out(static_cast<std::size_t>(st.size), '\0');
            // An empty entry is a valid file and gives an empty string. Fewer bytes than the
            // entry's stated size count as a failure.
            const zip_int64_t got = st.size ? zip_fread(f, out.data(), st.size) : 0;
            zip_fclose(f);
            if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) return std::nullopt;
            return out;
        }
    }
    const auto file = packaged_file(assets_dir_, shaders_dir_, path);
    if (!file) return std::nullopt;
    if (auto bytes = read_whole_file(*file)) return bytes;
    // Reached when the plain file could not be read, so a real WAV wins over its packed form. The
    // ".wav.ogg" name is looked up in the packaged folders alone, not in the pack.
    if (const std::string packed = packed_sound_path(path); !packed.empty()) {
        if (const auto packed_file = packaged_file(assets_dir_, shaders_dir_, packed))
            if (const auto ogg = read_whole_file(*packed_file)) return wav_from_vorbis(*ogg);
    }
    return std::nullopt;
}

// Looks in the same places as read() but opens and decodes nothing, so a true here does not
// promise that read() succeeds.
bool ResourceFS::exists(std::string_view path) const {
    if (!virtual_path_ok(path)) return false;
    ensure_mounted();
    if (const auto& pack = open_pack(); pack && pack->files.contains(path)) return true;
    const auto file = packaged_file(assets_dir_, shaders_dir_, path);
    std::error_code ec;
    if (file && std::filesystem::is_regular_file(*file, ec)) return true;
    const std::string packed = packed_sound_path(path);
    const auto packed_file = packed.empty() ? std::nullopt : packaged_file(assets_dir_, shaders_dir_, packed);
    return packed_file && std::filesystem::is_regular_file(*packed_file, ec);
}

// Gives the names directly inside `dir`, files and folders alike, merged from the pack and the
// packaged folder. A refused or absent folder gives an empty list.
std::vector<std::string> ResourceFS::list(std::string_view dir) const {
    std::vector<std::string> out;
    std::string d(dir);
    while (!d.empty() && d.back() == '/') d.pop_back();
    if (d != "assets" && d != "shaders" && !virtual_path_ok(d + "/")) return out;
    ensure_mounted();
    const std::string prefix = d + "/";
    if (const auto& pack = open_pack()) {
        // The map is sorted, so the entries sharing the prefix stand together and the walk ends at
        // the first that does not.
        for (auto it = pack->files.lower_bound(prefix); it != pack->files.end() && it->first.starts_with(prefix); ++it) {
            const std::string rest = it->first.substr(prefix.size());
            // For "assets/audio", the entry "assets/audio/sfx/tick.wav" leaves "sfx/tick.wav" and
            // gives "sfx". Each file below "sfx" adds that name again.
            out.push_back(rest.substr(0, rest.find('/')));
        }
    }
    const bool is_assets = d == "assets" || d.starts_with("assets/");
    const std::filesystem::path& root = is_assets ? assets_dir_ : shaders_dir_;
    if (!root.empty()) {
        // The length of the root's name without its slash: "assets/audio" is longer than 6, and
        // what follows position 7 is "audio".
        const std::size_t skip = is_assets ? 6 : 7;
        const std::filesystem::path folder = d.size() > skip ? root / d.substr(skip + 1) : root;
        std::error_code ec;
        // With the error code a missing folder ends the loop instead of throwing, and the pack's
        // names are still returned.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            // A packed sound is listed under the WAV name that read() answers to.
            if (name.ends_with(".wav" + std::string(PACKED_SOUND_SUFFIX))) name.resize(name.size() - PACKED_SOUND_SUFFIX.size());
            out.push_back(std::move(name));
        }
    }
    // unique drops only neighbouring equals, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace veldar
