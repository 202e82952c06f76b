#pragma once
// The studio's side of manifest signatures (ManifestSignature.h): key pairs
// and signing, for veldar-ota, the loopback development server and the
// tests. The game only verifies.
//
//   generate_key_pair("studio.key", "studio.key.pub", error);   // private key mode 0600
//   const auto sig = sign_manifest(manifest_bytes, "studio.key", error);
//   write_file("version.json.sig", *sig);

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "updates/ManifestSignature.h"

namespace veldar::ota {

// Writes a new Ed25519 private key (PKCS #8 PEM, readable by its owner
// alone) and its public key (64 hexadecimal digits and a newline: the value
// of VELDAR_UPDATE_PUBLIC_KEY). Refuses to replace either file.
bool generate_key_pair(const std::filesystem::path& private_key, const std::filesystem::path& public_key,
                       std::string& error);

// The text of version.json.sig for these exact bytes, signed with the
// private key in the PEM file; nothing when the key cannot be used.
std::optional<std::string> sign_manifest(std::string_view manifest, const std::filesystem::path& private_key,
                                         std::string& error);

// A public key file: 64 hexadecimal digits, or a PEM public key.
std::optional<Ed25519PublicKey> read_public_key_file(const std::filesystem::path& file, std::string& error);
// The public half of a private key file.
std::optional<Ed25519PublicKey> public_key_of(const std::filesystem::path& private_key, std::string& error);

}  // namespace veldar::ota
