/*
 * Serves files by virtual path through PhysicsFS, under two roots, assets/ and shaders/. The
 * packaged directories are mounted at those roots, and one optional zip pack is laid over both.
 * The lookups call ensure_mounted before they touch PhysicsFS, and changes to the mounts are
 * announced through assets_changed so that listeners can reload.
 */
#include "platform/ResourceFS.h"


#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#ifndef VELDAR_SOURCE_SHADERS_DIR
#define VELDAR_SOURCE_SHADERS_DIR "shaders"
#endif

namespace veldar {
namespace {

// The slash is part of the test: "assets/a.png" passes, while "assets" and "assets2/a.png" do not.
bool virtual_path_ok(std::string_view path) {
    return path.starts_with("assets/") || path.starts_with("shaders/");
}

}  // namespace

// PhysicsFS state is global to the process, so an instance created after the first must not
// initialise it again.
ResourceFS::ResourceFS() {
    if (!PHYSFS_isInit()) PHYSFS_init(nullptr);
}

// The environment variable wins, then the packaged root, then the compiled-in path. A variable set
// to nothing counts as unset.
std::filesystem::path ResourceFS::default_shaders_dir() {
    if (const char* env = std::getenv("VELDAR_SHADERS"); env && *env) return env;
    std::error_code ec;
    if (const auto root = packaged_root(); !root.empty() && std::filesystem::is_directory(root / "shaders", ec))
        return root / "shaders";
    return VELDAR_SOURCE_SHADERS_DIR;
}

// The result covers the assets only; a failed shaders mount shows just as an empty shaders_dir_.
bool ResourceFS::mount_packaged(const std::filesystem::path& assets_dir, const std::filesystem::path& shaders_dir) {
    const bool remount = mounted_;
    if (!assets_dir_.empty()) PHYSFS_unmount(assets_dir_.c_str());
    if (!shaders_dir_.empty()) PHYSFS_unmount(shaders_dir_.c_str());
    std::error_code ec;
    assets_dir_ = std::filesystem::absolute(assets_dir, ec);
    shaders_dir_ = std::filesystem::absolute(shaders_dir, ec);
    // Appended: a pack mounted later (prepended) is searched first.
    const bool a = PHYSFS_mount(assets_dir_.c_str(), "assets", 1) != 0;
    const bool s = PHYSFS_mount(shaders_dir_.c_str(), "shaders", 1) != 0;
    // An empty path marks "not mounted", which keeps the next call from unmounting it.
    if (!a) assets_dir_.clear();
    if (!s) shaders_dir_.clear();
    mounted_ = true;
    // The first mount is silent, since nothing earlier could have gone stale.
    if (remount) assets_changed.emit();
    return a;
}

bool ResourceFS::mount_pack(const std::filesystem::path& zip_path) {
    ensure_mounted();
    std::error_code ec;
    const auto abs = std::filesystem::absolute(zip_path, ec);
    if (ec || !std::filesystem::is_regular_file(abs, ec)) return false;
    // Only one pack is held at a time. The old one goes before the new one is tried, so a failed
    // mount leaves none.
    unmount_pack();
    // Mounted at the root and searched first: an assets/a.png inside the zip hides the packaged
    // one.
    if (PHYSFS_mount(abs.c_str(), "/", 0) == 0) return false;
    pack_ = abs;
    assets_changed.emit();
    return true;
}

void ResourceFS::unmount_pack() {
    if (pack_.empty()) return;
    PHYSFS_unmount(pack_.c_str());
    pack_.clear();
    assets_changed.emit();
}

// An empty file gives an empty string; nullopt means a refused path, a failed open or a short
// read.
std::optional<std::string> ResourceFS::read(std::string_view path) const {
    if (!virtual_path_ok(path)) return std::nullopt;
    ensure_mounted();
    // The view may lack a terminating null, which the C API needs.
    const std::string p(path);
    PHYSFS_File* f = PHYSFS_openRead(p.c_str());
    if (!f) return std::nullopt;
    std::string out;
    const PHYSFS_sint64 len = PHYSFS_fileLength(f);
    if (len > 0) {
        out.resize(static_cast<std::size_t>(len));
        const PHYSFS_sint64 got = PHYSFS_readBytes(f, out.data(), static_cast<PHYSFS_uint64>(len));
        if (got != len) {
            PHYSFS_close(f);
            return std::nullopt;
        }
    }
    PHYSFS_close(f);
    return out;
}

bool ResourceFS::exists(std::string_view path) const {
    if (!virtual_path_ok(path)) return false;
    ensure_mounted();
    const std::string p(path);
    PHYSFS_Stat st;
    return PHYSFS_stat(p.c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

std::vector<std::string> ResourceFS::list(std::string_view dir) const {
    std::vector<std::string> out;
    if (!virtual_path_ok(std::string(dir) + "/") && dir != "assets" && dir != "shaders") return out;
    ensure_mounted();
    std::string d(dir);
    while (!d.empty() && d.back() == '/') d.pop_back();
    char** names = PHYSFS_enumerateFiles(d.c_str());
    if (!names) return out;
    for (char** n = names; *n; ++n) out.emplace_back(*n);
    PHYSFS_freeList(names);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace veldar
