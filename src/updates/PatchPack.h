#pragma once
// Patch packs as the update service takes them: a ZIP whose entries carry the
// virtual paths of the files they replace ("assets/data/cards.json"), and the
// manifest that offers one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veldar::ota {

struct PatchInfo {
    std::filesystem::path pack;
    std::filesystem::path manifest;
    std::filesystem::path signature;  // empty when the manifest was not signed
    std::int64_t size_bytes = 0;
    std::string sha256;
    std::size_t files = 0;
};

struct ManifestFields {
    std::string version;
    int version_code = 0;
    std::string pck_url;
    int min_apk_version_code = 1;
    bool force = false;
    std::string notes;  // empty: the game's default text
    std::string expires;  // UTC, ISO 8601 ("2026-03-30T12:00:00Z"); the game refuses the manifest after it
};

// Packs every regular file under from_dir, by its path relative to from_dir,
// and for each SVG under assets/ the PNGs the browser build draws it from
// ("icons/new.svg@64.png" ...) unless the folder has them. The number of
// entries written; nothing on error (an SVG that cannot be drawn included),
// with the reason in error.
std::optional<std::size_t> write_pack(const std::filesystem::path& from_dir, const std::filesystem::path& zip_path,
                                      std::string& error);
// The entry names of a pack; nothing when it is not a readable ZIP.
std::optional<std::vector<std::string>> list_pack(const std::filesystem::path& zip_path);

nlohmann::ordered_json make_manifest(const ManifestFields& fields, std::int64_t size_bytes, const std::string& sha256);

// Writes out_dir/ota/patch-<version>.pck, out_dir/ota/version.json and,
// signed with the private key in signing_key (a PEM file), version.json.sig.
// An empty signing_key writes no signature: a manifest the game refuses.
std::optional<PatchInfo> make_patch(const std::filesystem::path& from_dir, const ManifestFields& fields,
                                    const std::filesystem::path& out_dir, const std::filesystem::path& signing_key,
                                    std::string& error);

}  // namespace veldar::ota
