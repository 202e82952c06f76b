#pragma once
// What the update service takes from a server, at most. A server is somebody
// else's machine: every read from it is bounded here, each bound with the
// reason for its value.

#include <cstddef>
#include <cstdint>

namespace veldar::update_limits {

// A manifest is a few hundred bytes; notes of a few paragraphs fit many
// times over. An endless version.json stops here, not at the memory's end.
inline constexpr std::int64_t MAX_MANIFEST_BYTES = 64 * 1024;
// The dialog shows the notes in one scroll of text; longer notes are cut (on
// a character) with an ellipsis, so that laying them out stays one frame.
inline constexpr std::size_t MAX_NOTES_BYTES = 4 * 1024;
// "1.0.3" and its like: a name to show in a button. A longer one is no
// version the game can show or compare, and a manifest with it is refused.
inline constexpr std::size_t MAX_VERSION_BYTES = 32;
// The largest pack the game takes: the pack check allows 256 MB unpacked, and
// a zip is never larger than what it holds by more than its headers.
inline constexpr std::int64_t MAX_PACK_BYTES = 256LL * 1024 * 1024;
// A download stops once it passes the manifest's declared size by this much
// (the digest would refuse it anyway; this stops it from filling the disk).
inline constexpr std::int64_t PACK_SIZE_MARGIN = 64 * 1024;
// A download whose server sends no byte of body for this long has stalled
// (the manifest has its own 12 s bound on the whole request).
inline constexpr double FIRST_BYTE_SECONDS = 20.0;
// ...or one that stays below this rate for MIN_RATE_SECONDS: 1 KB/s would
// bring the largest pack in within a day, a stall never.
inline constexpr std::int64_t MIN_BYTES_PER_SECOND = 1024;
inline constexpr double MIN_RATE_SECONDS = 30.0;

// Where a download of a pack declared as declared_bytes (0 or less: not
// declared) stops.
constexpr std::int64_t pack_body_cap(std::int64_t declared_bytes) {
    if (declared_bytes <= 0 || declared_bytes > MAX_PACK_BYTES) return MAX_PACK_BYTES;
    return declared_bytes + PACK_SIZE_MARGIN < MAX_PACK_BYTES ? declared_bytes + PACK_SIZE_MARGIN : MAX_PACK_BYTES;
}

}  // namespace veldar::update_limits
