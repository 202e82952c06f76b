#include "ui/screens/CareerTexts.h"

#include <algorithm>
#include <array>

namespace veldar {

std::string reputation_stars(int reputation) {
    const int r = std::clamp(reputation, 1, 5);
    std::string out;
    for (int i = 0; i < 5; ++i) out += i < r ? "★" : "☆";
    return out;
}

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t upper_of(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return 'I';  // dotless ı
    // Latin Extended-A pairs (ğ → Ğ, ş → Ş, ...): small letters sit on odd
    // code points in the first and third runs, on even ones in the other two.
    const bool odd_small = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool even_small = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((odd_small && (c & 1)) || (even_small && !(c & 1))) return c - 1;
    return c;
}

// Byte length of the blank that starts `text`, 0 when it starts with none.
std::size_t blank_at_front(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.front();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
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

std::string upper_invariant(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) {
            out += text[i++];  // not UTF-8: passed through as it stands
            continue;
        }
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        append_utf8(out, upper_of(c));
        i += n;
    }
    return out;
}

std::string trim_blanks(std::string_view text) {
    while (const std::size_t n = blank_at_front(text)) text.remove_prefix(n);
    while (const std::size_t n = blank_at_back(text)) text.remove_suffix(n);
    return std::string(text);
}

}  // namespace veldar
