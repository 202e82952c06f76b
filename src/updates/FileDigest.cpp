/*
 * Turns a byte string or a whole file into its SHA-256 digest in hexadecimal. Both public
 * functions feed a Sha256 object and end in finish_hex; the file goes through in 64 KiB chunks, so
 * memory use does not grow with its size. A hashing failure gives nothing for a file but an empty
 * string for bytes.
 */
#include "updates/FileDigest.h"

#include <fstream>

#include "updates/Sha256.h"

namespace veldar {
namespace {

std::optional<std::string> finish_hex(Sha256& sha) {
    const auto digest = sha.finish();
    if (!digest) return std::nullopt;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest->size() * 2);
    for (const std::uint8_t b : *digest) {
        // High half first: the byte 0xa7 becomes 'a', then '7'.
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0x0f]);
    }
    return out;
}

}  // namespace

std::optional<std::string> sha256_file_hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 sha;
    std::array<char, 64 * 1024> chunk{};
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = in.gcount();
        // A short last read puts the stream in a failed state, yet its bytes still count: 70000
        // bytes arrive as 65536 and then 4464.
        if (got > 0 && !sha.update(chunk.data(), static_cast<std::size_t>(got))) return std::nullopt;
    }
    // The end of the file and a read error both end the loop; bad() tells them apart, so a partly
    // read file gets no digest.
    if (in.bad()) return std::nullopt;
    return finish_hex(sha);
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 sha;
    if (!sha.update(bytes.data(), bytes.size())) return {};
    return finish_hex(sha).value_or(std::string{});
}

}  // namespace veldar
