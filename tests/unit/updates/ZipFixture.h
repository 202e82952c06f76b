#pragma once
// ZIP files written byte by byte, for packs no archiver would make: entry
// names that climb out or start at the root, unpacked sizes that lie. Every
// entry is stored (not compressed) with the bytes given.

#include <cstdint>
#include <string>
#include <vector>

namespace veldar::test {

struct ZipEntry {
    std::string name;
    std::string data;
    // The unpacked size the central directory claims; the data's size when 0.
    std::uint32_t claimed_size = 0;
};

inline std::string make_zip(const std::vector<ZipEntry>& entries) {
    auto u16 = [](std::string& out, unsigned v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& out, std::uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    std::string zip, directory;
    for (const auto& e : entries) {
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const std::uint32_t claimed = e.claimed_size ? e.claimed_size : size;
        // The CRC is not checked by the pack check; 0 keeps the fixture short.
        u32(zip, 0x04034b50);
        u16(zip, 10), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0);
        u32(zip, 0), u32(zip, size), u32(zip, claimed);
        u16(zip, static_cast<unsigned>(e.name.size())), u16(zip, 0);
        zip += e.name;
        zip += e.data;

        u32(directory, 0x02014b50);
        u16(directory, 20), u16(directory, 10), u16(directory, 0), u16(directory, 0);
        u16(directory, 0), u16(directory, 0);
        u32(directory, 0), u32(directory, size), u32(directory, claimed);
        u16(directory, static_cast<unsigned>(e.name.size())), u16(directory, 0), u16(directory, 0);
        u16(directory, 0), u16(directory, 0), u32(directory, 0), u32(directory, offset);
        directory += e.name;
    }
    const auto cd_offset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    u32(zip, 0x06054b50);
    u16(zip, 0), u16(zip, 0);
    u16(zip, static_cast<unsigned>(entries.size())), u16(zip, static_cast<unsigned>(entries.size()));
    u32(zip, static_cast<std::uint32_t>(directory.size())), u32(zip, cd_offset);
    u16(zip, 0);
    return zip;
}

}  // namespace veldar::test
