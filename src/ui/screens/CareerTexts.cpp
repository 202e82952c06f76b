/*
 * Turns a reputation into a row of stars and cuts the blanks off both ends of a text, measuring
 * each blank in bytes so that it goes whole.
 */
#include "ui/screens/CareerTexts.h"

#include <algorithm>
#include <array>

namespace veldar {

std::string reputation_stars(int reputation) {
    const int r = std::clamp(reputation, 1, 5);
    std::string out;
    // A reputation of 3 fills i = 0, 1 and 2; a 0 is held to 1 and still shows one star.
    for (int i = 0; i < 5; ++i) out += i < r ? "★" : "☆";
    return out;
}

namespace {

// Byte length of the blank that starts `text`, 0 when it starts with none.
std::size_t blank_at_front(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.front();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
    // In UTF-8 these blanks take two and three bytes, so a test of one char cannot find them.
    static constexpr std::array<std::string_view, 2> WIDE = {"\u00A0", "\u3000"};
    for (std::string_view w : WIDE)
        if (text.starts_with(w)) return w.size();
    return 0;
}

std::size_t blank_at_back(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.back();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
    static constexpr std::array<std::string_view, 2> WIDE = {"\u00A0", "\u3000"};
    for (std::string_view w : WIDE)
        if (text.ends_with(w)) return w.size();
    return 0;
}

}  // namespace

// An empty text measures 0, which ends both loops, so a text of blanks alone gives an empty
// string.
std::string trim_blanks(std::string_view text) {
    while (const std::size_t n = blank_at_front(text)) text.remove_prefix(n);
    while (const std::size_t n = blank_at_back(text)) text.remove_suffix(n);
    return std::string(text);
}

}  // namespace veldar
