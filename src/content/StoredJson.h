#pragma once
// Reading the small JSON files the services keep or fetch: the profile, the
// update manifest and the patch metadata. Unlike content, these are read
// leniently: every key that can be read is taken, and a value the game cannot
// hold (a number beyond a double, a string with a lone surrogate escape or
// broken UTF-8) counts as missing, so one bad value never costs the rest.
//
//   const auto object = stored::parse_object(text);   // nothing: not an object at all
//   const auto wins = stored::whole(*object, "total_wins", 0);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veldar::stored {

// Values nested deeper than this are dropped while parsing; the services'
// files are two levels deep, and writing a deeper value back would recurse.
inline constexpr int MAX_DEPTH = 32;

// The text with every value that cannot be held replaced by null (an object
// key that cannot be held becomes "\ufffd"). Text that is not JSON stays
// unparseable.
std::string neutralise_unholdable_values(std::string_view text);

// The JSON object the text holds, read as above; nothing when the text does
// not parse or holds something other than an object. Keeps key order.
std::optional<nlohmann::ordered_json> parse_object(std::string_view text);

// Whole numbers: a fraction is cut toward zero, values beyond 64 bits
// saturate, anything that is not a number gives the fallback.
std::int64_t whole(const nlohmann::ordered_json& object, std::string_view key, std::int64_t fallback);
// The same, clamped into int.
int whole_int(const nlohmann::ordered_json& object, std::string_view key, int fallback);
std::string text(const nlohmann::ordered_json& object, std::string_view key, const std::string& fallback);
bool flag(const nlohmann::ordered_json& object, std::string_view key, bool fallback);
// The string items of a list, each once, in stored order; the fallback when
// the key holds no list. Linear in the length of the list.
std::vector<std::string> string_list(const nlohmann::ordered_json& object, std::string_view key,
                                     const std::vector<std::string>& fallback);

// a + b without wrapping: stops at the ends of the 64-bit range.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept;

enum class FileRead { ok, missing, not_regular, too_large, unreadable };
struct FileText {
    FileRead status = FileRead::missing;
    std::string text;
    int error_code = 0;  // errno of a failed open or read
};
// Reads a regular file of at most max_bytes without ever blocking on a FIFO
// or a device; anything else is refused and left alone.
FileText read_regular_file(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace veldar::stored
