#include "updates/PackCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace veldar {

namespace {

constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ENTRY_SIGNATURE = 0x02014b50;
constexpr std::size_t END_SIZE = 22;
constexpr std::size_t ENTRY_SIZE = 46;
constexpr std::size_t MAX_COMMENT = 0xFFFF;
constexpr std::size_t MAX_ENTRY_NAME = 255;  // bytes, the whole name
constexpr std::size_t MAX_ENTRY_DEPTH = 16;  // segments below assets/ or shaders/

std::uint16_t u16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t u32(const char* p) { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }

// Reads n bytes at offset into out; false when the range is not all there.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t n, std::string& out)>;

PackVerdict refuse(std::string reason) {
    PackVerdict v;
    v.reason = std::move(reason);
    return v;
}

PackVerdict check(std::uint64_t size, const ReadAt& read_at, const PackLimits& limits) {
    if (size < END_SIZE) return refuse("too short to be a ZIP");
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    // The resource file system takes the last signature it finds, so this
    // does too, and then its comment must reach exactly to the end.
    const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, END_SIZE + MAX_COMMENT));
    std::string tail;
    if (!read_at(size - tail_size, tail_size, tail)) return refuse("cannot read the end of the file");
    std::size_t end_at = std::string::npos;
    for (std::size_t i = tail_size - END_SIZE + 1; i-- > 0;)
        if (u32(tail.data() + i) == END_SIGNATURE) {
            end_at = i;
            break;
        }
    if (end_at == std::string::npos) return refuse("no ZIP end record");
    const char* end = tail.data() + end_at;
    if (end_at + END_SIZE + u16(end + 20) != tail_size) return refuse("the ZIP comment does not end with the file");
    const std::uint16_t disk = u16(end + 4), cd_disk = u16(end + 6);
    const std::uint16_t entries_here = u16(end + 8), entries = u16(end + 10);
    const std::uint32_t cd_size = u32(end + 12), cd_offset = u32(end + 16);
    if (disk != 0 || cd_disk != 0 || entries_here != entries) return refuse("a ZIP split over several disks");
    if (entries == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF)
        return refuse("a ZIP64 archive, which no patch needs");
    // A reader that finds a gap here takes it for data prepended to the
    // archive and looks for the directory elsewhere: a pack has no such gap.
    const std::uint64_t end_offset = size - tail_size + end_at;
    if (static_cast<std::uint64_t>(cd_offset) + cd_size != end_offset)
        return refuse("the central directory does not end where the end record starts");
    if (entries == 0) return refuse("the pack is empty");
    if (entries > limits.max_entries)
        return refuse("too many entries (" + std::to_string(entries) + ", at most " +
                      std::to_string(limits.max_entries) + ")");

    std::string directory;
    if (!read_at(cd_offset, cd_size, directory)) return refuse("cannot read the central directory");
    PackVerdict verdict;
    std::size_t at = 0;
    for (std::size_t n = 0; n < entries; ++n) {
        if (at + ENTRY_SIZE > directory.size() || u32(directory.data() + at) != ENTRY_SIGNATURE)
            return refuse("central directory entry " + std::to_string(n + 1) + " is broken");
        const char* e = directory.data() + at;
        const std::uint32_t packed = u32(e + 20), unpacked = u32(e + 24);
        const std::size_t name_len = u16(e + 28), extra_len = u16(e + 30), comment_len = u16(e + 32);
        const std::uint32_t local_offset = u32(e + 42);
        // A symbolic link made on Unix: the entry's bytes would name another path.
        const bool unix_made = (u16(e + 4) >> 8) == 3;
        if (unix_made && ((u32(e + 38) >> 16) & 0170000) == 0120000) return refuse("a symbolic link entry");
        if (packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || local_offset == 0xFFFFFFFF)
            return refuse("a ZIP64 entry, which no patch needs");
        if (at + ENTRY_SIZE + name_len + extra_len + comment_len > directory.size())
            return refuse("central directory entry " + std::to_string(n + 1) + " runs past the directory");
        if (local_offset >= cd_offset) return refuse("an entry's data lies outside the file");
        const std::string_view name(e + ENTRY_SIZE, name_len);
        if (!is_pack_entry_name(name)) return refuse("entry \"" + std::string(name) + "\" is not a game asset path");
        verdict.total_bytes += unpacked;
        if (verdict.total_bytes > limits.max_total_bytes)
            return refuse("unpacked size above " + std::to_string(limits.max_total_bytes) + " bytes");
        at += ENTRY_SIZE + name_len + extra_len + comment_len;
    }
    verdict.ok = true;
    verdict.entries = entries;
    return verdict;
}

}  // namespace

bool is_pack_entry_name(std::string_view name) noexcept {
    std::string_view rest;
    if (name.substr(0, 7) == "assets/") rest = name.substr(7);
    else if (name.substr(0, 8) == "shaders/") rest = name.substr(8);
    else return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
    // The game's own paths are a few dozen bytes and four levels deep. A name
    // nested thousands of folders deep costs the file system's lookups time
    // in proportion to its depth at every level, so a walk over it stalls.
    if (name.size() > MAX_ENTRY_NAME) return false;
    if (rest.empty()) return true;  // the top folder itself
    // Segment by segment; a trailing "/" marks a folder entry ("assets//"
    // is an empty segment, not the top folder).
    if (rest.back() == '/') rest.remove_suffix(1);
    for (std::size_t depth = 1;; ++depth) {
        if (depth > MAX_ENTRY_DEPTH) return false;
        const auto slash = rest.find('/');
        const auto segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

PackVerdict check_pack_bytes(std::string_view zip, const PackLimits& limits) {
    return check(zip.size(),
                 [zip](std::uint64_t offset, std::size_t n, std::string& out) {
                     if (offset > zip.size() || n > zip.size() - offset) return false;
                     out.assign(zip.substr(static_cast<std::size_t>(offset), n));
                     return true;
                 },
                 limits);
}

PackVerdict check_pack_file(const std::filesystem::path& zip, const PackLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(zip, ec)) return refuse("not a regular file");
    const auto size = std::filesystem::file_size(zip, ec);
    if (ec) return refuse("cannot read the file's size");
    std::ifstream in(zip, std::ios::binary);
    if (!in) return refuse("cannot open the file");
    return check(size,
                 [&](std::uint64_t offset, std::size_t n, std::string& out) {
                     if (offset > size || n > size - offset) return false;
                     out.resize(n);
                     in.seekg(static_cast<std::streamoff>(offset));
                     return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(n)));
                 },
                 limits);
}

}  // namespace veldar
