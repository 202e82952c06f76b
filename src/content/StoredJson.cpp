/*
 * Reads JSON leniently in two passes: the raw text is first rewritten so that values the JSON
 * library would reject become null, then parsed into an ordered object with over-deep values
 * dropped. The typed getters work on that object and give the caller's fallback when a key is
 * absent or holds another type, so a nulled value looks the same as a missing one. File reading is
 * separate and reports its outcome as a status, with text filled in only on success. Nothing is
 * shared between calls.
 */
#include "content/StoredJson.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldar::stored {

using nlohmann::ordered_json;

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The caller must have checked that four hex digits start at this position. Setting bit 0x20
// lowers a letter, so both cases work: "00e9" gives 14 * 16 + 9 = 233.
unsigned hex4(std::string_view s, std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

// Length of one well-formed UTF-8 sequence at s[at] (not ASCII), 0 if broken.
std::size_t utf8_length(std::string_view s, std::size_t at) {
    // Reading past the end gives 0, which lies in no continuation range, so a sequence cut off by
    // the end of the text counts as broken without a separate length check.
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = byte(i);
        return b >= lo && b <= hi;
    };
    const unsigned b0 = byte(at);
    // C0 and C1 are left out because they could only begin an overlong form of an ASCII character.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(at + 1) ? 2 : 0;
    // A second byte below A0 would encode a character that fits in two bytes; the 0x90 bound after
    // F0 does the same for three.
    if (b0 == 0xE0) return cont(at + 1, 0xA0) && cont(at + 2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(at + 1) && cont(at + 2) ? 3 : 0;
    // Stopping at 9F keeps out D800 to DFFF, the surrogates, which UTF-8 may not encode.
    if (b0 == 0xED) return cont(at + 1, 0x80, 0x9F) && cont(at + 2) ? 3 : 0;
    if (b0 == 0xF0) return cont(at + 1, 0x90) && cont(at + 2) && cont(at + 3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3) return cont(at + 1) && cont(at + 2) && cont(at + 3) ? 4 : 0;
    // Stopping at 8F keeps the result at or below U+10FFFF, the last code point.
    if (b0 == 0xF4) return cont(at + 1, 0x80, 0x8F) && cont(at + 2) && cont(at + 3) ? 4 : 0;
    return 0;
}

// Scans the string that opens at s[at] (a quote). Returns one past its closing
// quote, or npos when it never closes; holdable says whether the JSON reader
// can take it.
std::size_t scan_string(std::string_view s, std::size_t at, bool& holdable) {
    // A fault only clears this flag and the scan goes on, since the caller needs the closing quote
    // to replace the whole string.
    holdable = true;
    std::size_t i = at + 1;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"') return i + 1;
        if (c == '\\') {
            if (i + 1 >= s.size()) return std::string_view::npos;
            const char e = s[i + 1];
            if (e == 'u') {
                if (i + 6 > s.size() || !std::all_of(s.begin() + i + 2, s.begin() + i + 6, is_hex)) {
                    holdable = false;
                    i += 2;
                    continue;
                }
                const unsigned unit = hex4(s, i + 2);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    const bool paired = i + 12 <= s.size() && s[i + 6] == '\\' && s[i + 7] == 'u' &&
                                        std::all_of(s.begin() + i + 8, s.begin() + i + 12, is_hex) &&
                                        hex4(s, i + 8) >= 0xDC00 && hex4(s, i + 8) <= 0xDFFF;
                    if (!paired) holdable = false;
                    i += paired ? 12 : 6;
                } else {
                    if (unit >= 0xDC00 && unit <= 0xDFFF) holdable = false;
                    i += 6;
                }
                continue;
            }
            if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) holdable = false;
            // Skipping both characters keeps an escaped quote from ending the string and an
            // escaped backslash from escaping the next character.
            i += 2;
            continue;
        }
        // JSON requires control characters in strings to be escaped, so a raw newline or tab makes
        // the string unholdable.
        if (c < 0x20) {
            holdable = false;
            ++i;
        } else if (c < 0x80) {
            ++i;
        } else if (const std::size_t n = utf8_length(s, i)) {
            i += n;
        } else {
            holdable = false;
            // Moves on by a single byte, so a quote right after a broken lead byte is still seen.
            ++i;
        }
    }
    return std::string_view::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when token is a number as JSON writes it.
bool is_json_number(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    if (i >= t.size() || !is_digit(t[i])) return false;
    // A leading zero must stand alone: for "01" the scan stops after the 0 and the final length
    // test refuses the token.
    if (t[i] == '0') ++i;
    else
        while (i < t.size() && is_digit(t[i])) ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (i >= t.size() || !is_digit(t[i])) return false;
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i >= t.size() || !is_digit(t[i])) return false;
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    return i == t.size();
}

bool next_is_colon(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    return i < s.size() && s[i] == ':';
}

}  // namespace

std::string neutralise_unholdable_values(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            bool holdable = true;
            const std::size_t end = scan_string(s, i, holdable);
            // The string never closes, so the rest is copied as it stands and the parser then
            // rejects the text.
            if (end == std::string_view::npos) {
                out.append(s.substr(i));
                break;
            }
            // A string followed by a colon is an object key, and null there would break the syntax
            // of the whole object. Keys therefore become a replacement character, values null.
            if (holdable) out.append(s.substr(i, end - i));
            else out += next_is_colon(s, end) ? "\"\\ufffd\"" : "null";
            i = end;
        } else if (c == '-' || is_digit(c)) {
            // Takes in any run of number characters, even a malformed one such as "1-2", which is
            // then copied unchanged for the parser to refuse.
            std::size_t end = i + 1;
            while (end < s.size() && (is_digit(s[end]) || s[end] == '.' || s[end] == 'e' || s[end] == 'E' ||
                                      s[end] == '+' || s[end] == '-'))
                ++end;
            const std::string token(s.substr(i, end - i));
            // 1e999 is well-formed but strtod returns infinity for it, so it becomes null. The
            // form is tested first, so that malformed text is not turned into a valid null.
            if (is_json_number(token) && !std::isfinite(std::strtod(token.c_str(), nullptr))) out += "null";
            else out += token;
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<ordered_json> parse_object(std::string_view text) {
    const std::string holdable = neutralise_unholdable_values(text);
    // Returning false discards only the value at hand and parsing goes on. The root is at depth 0,
    // so it is kept.
    const ordered_json::parser_callback_t keep_shallow = [](int depth, ordered_json::parse_event_t,
                                                            ordered_json&) { return depth <= MAX_DEPTH; };
    ordered_json parsed = ordered_json::parse(holdable, keep_shallow, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value.
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

std::int64_t whole(const ordered_json& object, std::string_view key, std::int64_t fallback) {
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    // Must come before the integer test, which is also true for unsigned numbers: 2^63 would reach
    // the signed conversion there instead of saturating.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(MAX) ? MAX : static_cast<std::int64_t>(v);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2.
        const double v = std::trunc(it->get<double>());
        if (!std::isfinite(v)) return fallback;
        // 2^63 is the first double beyond the range; MIN itself is exact.
        if (v >= 9223372036854775808.0) return MAX;
        // Both ends are tested before the cast, because casting a double outside the target range
        // is undefined.
        if (v <= static_cast<double>(MIN)) return MIN;
        return static_cast<std::int64_t>(v);
    }
    return fallback;
}

int whole_int(const ordered_json& object, std::string_view key, int fallback) {
    // Goes through the 64-bit reading first, so 3000000000 is clamped to 2147483647 rather than
    // wrapped.
    const std::int64_t v = whole(object, key, fallback);
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string text(const ordered_json& object, std::string_view key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool flag(const ordered_json& object, std::string_view key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Items that are not strings are skipped without giving up the list: ["a", 1, "a", "b"] yields a
// and b. An empty list is still a list and yields no items, not the fallback.
std::vector<std::string> string_list(const ordered_json& object, std::string_view key,
                                     const std::vector<std::string>& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return fallback;
    std::vector<std::string> items;
    std::unordered_set<std::string_view> seen;
    items.reserve(it->size());
    seen.reserve(it->size());
    for (const auto& item : *it) {
        if (!item.is_string()) continue;
        // The views point into the parsed value, which outlives this loop.
        const auto& text = item.get_ref<const std::string&>();
        if (seen.insert(text).second) items.push_back(text);
    }
    return items;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t out = 0;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

// The type and size are checked on the open descriptor, not on the path, so they belong to the
// very file that is read. Each outcome after a successful open falls through to the one close at
// the end.
FileText read_regular_file(const std::filesystem::path& file, std::size_t max_bytes) {
    FileText out;
    // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.error_code = errno;
        out.status = errno == ENOENT ? FileRead::missing : FileRead::unreadable;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.error_code = errno;
        out.status = FileRead::unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        out.status = FileRead::not_regular;
    } else if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        out.status = FileRead::too_large;
    } else {
        out.status = FileRead::ok;
        // The reported size only sets the reservation; the loop reads until end of file and checks
        // the cap itself.
        out.text.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error_code = errno;
                out.status = FileRead::unreadable;
                // Drops what was read so far, so a caller never gets half a file.
                out.text.clear();
                break;
            }
            if (n == 0) break;
            // A file that grows while it is read is cut at the cap.
            if (out.text.size() + static_cast<std::size_t>(n) > max_bytes) {
                out.status = FileRead::too_large;
                out.text.clear();
                break;
            }
            out.text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace veldar::stored
