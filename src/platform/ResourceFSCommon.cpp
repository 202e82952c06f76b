// What the two resource file systems share: the desktop's on PhysicsFS
// (ResourceFS.cpp) and the browser's on libzip (web/ResourceFSZip.cpp).

#include "platform/ResourceFS.h"

namespace veldar {

ResourceFS& ResourceFS::instance() {
    static ResourceFS fs;
    return fs;
}

void ResourceFS::ensure_mounted() const {
    if (mounted_) return;
    const_cast<ResourceFS*>(this)->mount_packaged(default_assets_dir(), default_shaders_dir());
}

}  // namespace veldar
