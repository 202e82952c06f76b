// SHA-256 of the browser build, from Nettle (the desktop's comes from OpenSSL).

#include "services/FileDigest.h"

#include <nettle/sha2.h>

#include <array>
#include <fstream>

namespace veldar {
namespace {

// Closes the hash and writes each byte as two digits, high half first: 0xA7 becomes a7.
// sha256_digest also resets the context, so the same data can't be digested a second time from it.
std::string finish_hex(sha256_ctx& ctx) {
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&ctx, digest.size(), digest.data());
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const std::uint8_t b : digest) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0x0f]);
    }
    return out;
}

}  // namespace

std::optional<std::string> sha256_file_hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::array<char, 64 * 1024> chunk{};
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last chunk is usually short: read() then sets the fail and end flags, yet gcount()
        // still tells how many bytes arrived, and those have to be hashed before the loop ends.
        const auto got = in.gcount();
        if (got > 0) sha256_update(&ctx, static_cast<std::size_t>(got), reinterpret_cast<const std::uint8_t*>(chunk.data()));
    }
    if (in.bad()) return std::nullopt;
    return finish_hex(ctx);
}

std::string sha256_hex(std::string_view bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return finish_hex(ctx);
}

}  // namespace veldar
