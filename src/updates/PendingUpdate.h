#pragma once
// The update that the last check offered (see UpdateManager).

#include <cstdint>
#include <string>

namespace veldar {

struct PendingUpdate {
    std::string kind;  // "apk": a newer base application; "pck": a content patch
    std::string version = "1.0.0";
    int version_code = 1;
    int min_apk_version_code = 1;
    bool force = false;  // the player may not postpone it
    std::string notes = "İyileştirmeler ve yeni içerikler.";
    std::int64_t size_bytes = 0;
    std::string url;
    std::string sha256;
    std::string page_url;
};

}  // namespace veldar
