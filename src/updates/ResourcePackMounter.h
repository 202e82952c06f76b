#pragma once
// The update service's pack mounter in the game: the resource file system,
// where a mounted pack's files replace the packaged files of the same path.

#include "platform/ResourceFS.h"
#include "updates/PackMounter.h"

namespace veldar {

class ResourcePackMounter final : public PackMounter {
public:
    explicit ResourcePackMounter(ResourceFS& resources) : resources_(resources) {}
    bool mount_pack(const std::filesystem::path& pack) override { return resources_.mount_pack(pack); }
    // The resource file system holds one pack at a time.
    void unmount_pack(const std::filesystem::path&) override {
        if (resources_.has_pack()) resources_.unmount_pack();
    }

private:
    ResourceFS& resources_;
};

}  // namespace veldar
