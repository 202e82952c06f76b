#pragma once
// The resource file system: every asset load goes through it.
//
//   ResourceFS& fs = ResourceFS::instance();
//   fs.mount_packaged(default_assets_dir(), shaders_dir);   // once, at start-up
//   fs.mount_pack("/home/u/.local/share/veldar/updates/patch.zip");
//   fs.read("assets/data/cards.json");                     // the pack's copy wins
//   fs.unmount_pack();
//
// Virtual paths are "assets/..." and "shaders/...". The packaged assets folder
// is mounted at "assets" and the shaders folder at "shaders". A pack is a ZIP
// whose entries carry the same virtual paths ("assets/data/cards.json",
// "shaders/button_3d.frag"); mounted over the packaged folders, any file it
// holds replaces the packaged file of the same path and everything else still
// comes from the package. Paths with "..", absolute paths and backslashes are
// refused by the file system itself. Until mount_packaged is called the first
// use mounts the defaults (default_assets_dir() and the shaders beside it).
//
// Lifetime: one per process, mounted at start-up, and the only source of
// assets. Every process-wide cache of what was read through it (the image
// cache, the font faces, the glyph atlas, the renderer's effect programs, the
// theme's faces) follows `assets_changed`: it forgets what it holds when the
// signal fires and reads the files again on its next use. Nothing reloads
// inside the signal, so the order of its subscribers does not matter.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ResourceSource.h"
#include "foundation/Signal.h"

namespace veldar {

class ResourceFS final : public ResourceSource {
public:
    static ResourceFS& instance();

    // Mounts the packaged folders (replacing an earlier packaged mount).
    bool mount_packaged(const std::filesystem::path& assets_dir, const std::filesystem::path& shaders_dir);
    // Mounts a ZIP pack over the packaged files; false (nothing mounted) when
    // the file is missing or not a readable archive. A second pack replaces the first.
    bool mount_pack(const std::filesystem::path& zip_path);
    void unmount_pack();
    bool has_pack() const { return !pack_.empty(); }
    const std::filesystem::path& assets_dir() const { return assets_dir_; }

    std::optional<std::string> read(std::string_view path) const override;
    bool exists(std::string_view path) const override;
    // Names (not paths) of the entries of a virtual folder, sorted, from every mount.
    std::vector<std::string> list(std::string_view dir) const;

    // Fires after a mount changed what a path may read: a pack mounted or
    // unmounted, the packaged folders mounted again.
    Signal<> assets_changed;

    // VELDAR_SHADERS if set, else the "shaders" of packaged_root(), else the
    // source tree's folder.
    static std::filesystem::path default_shaders_dir();

private:
    ResourceFS();
    void ensure_mounted() const;
    std::filesystem::path assets_dir_, shaders_dir_, pack_;
    mutable bool mounted_ = false;
};

}  // namespace veldar
