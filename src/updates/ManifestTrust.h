#pragma once
// Whether a fetched manifest may be read at all: it must carry the studio's
// signature (ManifestSignature.h), must not have expired, and must not be
// older than the last manifest this installation accepted. What passes is
// trusted whole: the pack's address, size and digest, the base build's page.
//
//   const ManifestVerdict v = judge_manifest(body, signature_file, key, now, last_accepted_code(file));
//   if (!v.trusted) { ...report v.reason... }
//   remember_accepted(file, v);
//
// The expiry is read against the wall clock (UTC), not the game's frame
// clock: it is a trust check, and the caller hands in the time so tests can
// set it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "updates/ManifestSignature.h"

namespace veldar {

// The messages a player reads in a manual check.
inline constexpr const char* SIGNATURE_REFUSED = "Güncelleme imzası doğrulanamadı.";

struct ManifestVerdict {
    bool trusted = false;
    std::string reason;     // for the player, when not trusted
    int version_code = 0;   // of a trusted manifest
    std::string expires;    // of a trusted manifest, as written in it
};

// Refuses, in this order: no valid signature (no signature_file when the
// server had none), a body that is not a JSON object, no readable `expires`,
// an `expires` at or before unix_now, a `version_code` below last_accepted.
ManifestVerdict judge_manifest(std::string_view body, std::optional<std::string_view> signature_file,
                               const Ed25519PublicKey& key, std::int64_t unix_now, std::optional<int> last_accepted);

// ISO 8601 in UTC: "2026-03-30T12:00:00Z", with optional fractional seconds
// and "Z" or a numeric offset ("+03:00"). Seconds since the Unix epoch.
std::optional<std::int64_t> parse_utc_time(std::string_view text);
// "2026-03-30T12:00:00Z".
std::string format_utc_time(std::int64_t unix_seconds);

// The record of the last accepted manifest, kept beside the stored patch.
// Nothing when there is none (or it does not read: a data folder written by
// anyone but the game is beyond what this can guard).
std::optional<int> last_accepted_code(const std::filesystem::path& file);
// Writes the record when the verdict's code is above the remembered one, or
// none is remembered. False when it could not be written.
bool remember_accepted(const std::filesystem::path& file, const ManifestVerdict& verdict);

}  // namespace veldar
