// The pack check against the resource file system's own ZIP reader: any
// pack the check lets through serves, once mounted, only files under
// assets/ and shaders/, and no more of them than the check counted.
#include <physfs.h>

#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "updates/PackCheck.h"

using namespace veldar;

namespace {

struct Walk {
    std::size_t files = 0;
    bool outside = false;
};

PHYSFS_EnumerateCallbackResult visit(void* data, const char* dir, const char* name) {
    auto& walk = *static_cast<Walk*>(data);
    std::string path = std::string(dir) + (std::string(dir).empty() || std::string(dir) == "/" ? "" : "/") + name;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    PHYSFS_Stat st{};
    if (!PHYSFS_stat(path.c_str(), &st)) return PHYSFS_ENUM_OK;
    if (st.filetype == PHYSFS_FILETYPE_DIRECTORY) {
        if (path != "assets" && path != "shaders" && path.rfind("assets/", 0) != 0 && path.rfind("shaders/", 0) != 0)
            walk.outside = true;
        PHYSFS_enumerate(path.c_str(), visit, data);
        return PHYSFS_ENUM_OK;
    }
    ++walk.files;
    if (path.rfind("assets/", 0) != 0 && path.rfind("shaders/", 0) != 0) walk.outside = true;
    return PHYSFS_ENUM_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = PHYSFS_init(nullptr) != 0;
    if (!ready) std::abort();
    const auto verdict = check_pack_bytes(fuzz::as_text(data, size));
    if (!verdict.ok) return 0;
    if (verdict.entries == 0 || verdict.entries > PackLimits{}.max_entries) std::abort();
    if (!PHYSFS_mountMemory(data, size, nullptr, "fuzz.zip", "/", 0)) return 0;
    Walk walk;
    PHYSFS_enumerate("", visit, &walk);
    PHYSFS_unmount("fuzz.zip");
    if (walk.outside || walk.files > verdict.entries) std::abort();
    return 0;
}
