#pragma once
// The check a downloaded patch pack passes before it is stored: a plain ZIP
// whose every entry replaces a packaged asset or shader, with a bounded number
// of entries and a bounded unpacked size. It reads only the ZIP's central
// directory (what the resource file system mounts by), never unpacks.
//
//   if (const auto verdict = check_pack_file(temp); !verdict.ok) { ...refuse, verdict.reason... }

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldar {

struct PackLimits {
    std::size_t max_entries = 4096;
    std::uint64_t max_total_bytes = 256ull * 1024 * 1024;  // unpacked
};

struct PackVerdict {
    bool ok = false;
    std::string reason;  // for logs and tests; the player sees one message
    std::size_t entries = 0;
    std::uint64_t total_bytes = 0;
};

// An entry name the game takes from a pack: under "assets/" or "shaders/",
// relative, with no "..", "." or empty segment, no backslash and no control
// character, at most 255 bytes and 16 levels below the top folder. A folder
// entry ends in "/".
bool is_pack_entry_name(std::string_view name) noexcept;

PackVerdict check_pack_bytes(std::string_view zip, const PackLimits& limits = {});
PackVerdict check_pack_file(const std::filesystem::path& zip, const PackLimits& limits = {});

}  // namespace veldar
