#pragma once
// The update manifest's signature: Ed25519 over the exact bytes of
// version.json, served beside it as version.json.sig (the 64 signature bytes
// in base64, one line). The game holds the studio's public key, a build
// setting (VELDAR_UPDATE_PUBLIC_KEY: 64 hexadecimal digits).
//
//   if (!verify_manifest_signature(body, sig_file, build_public_key())) { ...refuse... }
//
// The library behind the check is the build's: OpenSSL on the desktop
// (Ed25519OpenSSL.cpp), Nettle's hogweed in the browser (Ed25519Nettle.cpp).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldar {

using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

// The key this build trusts.
const Ed25519PublicKey& build_public_key();

// 64 hexadecimal digits, either case, blanks around them ignored.
std::optional<Ed25519PublicKey> parse_public_key(std::string_view hex);
std::string public_key_hex(const Ed25519PublicKey& key);

// A signature file: base64 of exactly 64 bytes, blanks around it ignored.
std::optional<Ed25519Signature> parse_signature_file(std::string_view text);
std::string signature_file_text(const Ed25519Signature& signature);  // base64 and a newline

// True only when signature_file holds a valid signature of manifest by key.
bool verify_manifest_signature(std::string_view manifest, std::string_view signature_file,
                               const Ed25519PublicKey& key);

// The library's check of one signature.
bool ed25519_verify(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature);

}  // namespace veldar
