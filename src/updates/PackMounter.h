#pragma once
// Mounts a content pack (a ZIP file) over the packaged resources: a file in the
// pack replaces the packaged file of the same path. The resource file system
// provides it in the game.

#include <filesystem>

namespace veldar {

class PackMounter {
public:
    virtual ~PackMounter() = default;
    // True when the pack is mounted (also when it already was).
    virtual bool mount_pack(const std::filesystem::path& pack) = 0;
    // Takes a mounted pack away again; nothing when it is not mounted.
    virtual void unmount_pack(const std::filesystem::path& pack) = 0;
};

}  // namespace veldar
