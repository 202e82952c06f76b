/*
 * Converts Ed25519 keys and signatures between raw bytes and text, and joins the parsing to the
 * library's check. A key is written as 64 hexadecimal digits, a signature as 88 base64 characters
 * and a newline. The parsers return nothing on malformed text and accept what the matching writers
 * produce. verify_manifest_signature decodes the signature first and calls the library only if
 * that worked.
 */
#include "updates/ManifestSignature.h"

#include <algorithm>

#ifndef VELDAR_UPDATE_PUBLIC_KEY
#error "VELDAR_UPDATE_PUBLIC_KEY is the build's public key for update manifests (src/updates/CMakeLists.txt)"
#endif

namespace veldar {
namespace {

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    // The result still points into the caller's text; input of nothing but blanks gives an empty
    // view.
    return s;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

const Ed25519PublicKey& build_public_key() {
    // The build setting is checked when configuring; a key that does not
    // parse here would trust nothing, never anything.
    static const Ed25519PublicKey key = parse_public_key(VELDAR_UPDATE_PUBLIC_KEY).value_or(Ed25519PublicKey{});
    // The key is parsed at the first call and kept until the program ends, so callers may hold on
    // to the reference.
    return key;
}

std::optional<Ed25519PublicKey> parse_public_key(std::string_view hex) {
    hex = trim(hex);
    Ed25519PublicKey key{};
    // With the length fixed at 64, the index 2 * i + 1 below ends at 63 and stays inside the text.
    if (hex.size() != key.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = hex_value(hex[2 * i]);
        const int lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The digits "a7" give 10 * 16 + 7 = 167.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::string public_key_hex(const Ed25519PublicKey& key) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : key) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0x0f]);
    }
    return out;
}

std::optional<Ed25519Signature> parse_signature_file(std::string_view text) {
    text = trim(text);
    // 64 bytes are 22 groups of four characters, the last one "xx==".
    if (text.size() != 88 || text[86] != '=' || text[87] != '=') return std::nullopt;
    Ed25519Signature sig{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < 88; i += 4) {
        const bool last = i == 84;
        int v[4];
        for (int k = 0; k < 4; ++k) {
            // The two '=' of the last group were checked above and count as zero bits. An '='
            // anywhere else has no base64 value and refuses the text.
            v[k] = last && k >= 2 ? 0 : base64_value(text[i + static_cast<std::size_t>(k)]);
            if (v[k] < 0) return std::nullopt;
        }
        // Four 6-bit values make 24 bits: "TWFu" gives 19, 22, 5 and 46, which join to 0x4D616E,
        // the bytes 4D, 61 and 6E.
        const std::uint32_t group = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        // The first 21 groups fill 63 bytes and the last adds one, so out never passes the end of
        // sig.
        sig[out++] = static_cast<std::uint8_t>(group >> 16);
        if (last) {
            // Bits past the last byte must be zero: one spelling per signature.
            if ((group & 0xffff) != 0) return std::nullopt;
            break;
        }
        sig[out++] = static_cast<std::uint8_t>(group >> 8);
        sig[out++] = static_cast<std::uint8_t>(group);
    }
    return sig;
}

std::string signature_file_text(const Ed25519Signature& signature) {
    std::string out;
    for (std::size_t i = 0; i < signature.size(); i += 3) {
        // For 64 bytes the last group starts at 63 with n = 1: two characters and "==". Its unused
        // bits are zero, as parse_signature_file demands.
        const std::size_t n = std::min<std::size_t>(3, signature.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(signature[i]) << 16;
        if (n > 1) group |= static_cast<std::uint32_t>(signature[i + 1]) << 8;
        if (n > 2) group |= signature[i + 2];
        out.push_back(BASE64[group >> 18 & 63]);
        out.push_back(BASE64[group >> 12 & 63]);
        out.push_back(n > 1 ? BASE64[group >> 6 & 63] : '=');
        out.push_back(n > 2 ? BASE64[group & 63] : '=');
    }
    out.push_back('\n');
    return out;
}

// The manifest must be the bytes as received; a copy that was parsed and written again may differ
// in a blank and fail.
bool verify_manifest_signature(std::string_view manifest, std::string_view signature_file,
                               const Ed25519PublicKey& key) {
    const auto signature = parse_signature_file(signature_file);
    return signature && ed25519_verify(key, manifest, *signature);
}

}  // namespace veldar
