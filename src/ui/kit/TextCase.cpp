#include "ui/kit/TextCase.h"

namespace veldar {

namespace {

constexpr bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }
constexpr bool odd(char32_t c) { return (c & 1u) != 0; }

// Decodes one well-formed UTF-8 sequence at s[i]; returns its length, or 0
// when the bytes there are not one (cut, overlong, a surrogate, past U+10FFFF).
std::size_t decode(std::string_view s, std::size_t i, char32_t& out) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = b(0);
    std::size_t len = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < SMALLEST[len] || cp > 0x10FFFF || in(cp, 0xD800, 0xDFFF)) return 0;
    out = cp;
    return len;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t upper_case(char32_t c) {
    // Basic Latin and Latin-1.
    if (in(c, 'a', 'z')) return c - 0x20;
    if (c < 0xB5) return c;
    if (c == 0xB5) return 0x39C;                                  // micro sign → Greek capital mu
    if (in(c, 0xE0, 0xFE) && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: capital and small alternate, with a few exceptions.
    if (c == 0x131) return 'I';                                   // dotless ı
    if (c == 0x17F) return 'S';                                   // long s
    if ((in(c, 0x100, 0x12F) || in(c, 0x132, 0x137) || in(c, 0x14A, 0x177)) && odd(c)) return c - 1;
    if ((in(c, 0x139, 0x148) || in(c, 0x179, 0x17E)) && !odd(c)) return c - 1;
    // Latin Extended-B: the Romanian comma letters and their neighbours, schwa.
    if ((in(c, 0x200, 0x21F) || in(c, 0x222, 0x233)) && odd(c)) return c - 1;
    if (c == 0x259) return 0x18F;
    // Greek.
    if (c == 0x3AC) return 0x386;
    if (in(c, 0x3AD, 0x3AF)) return c - 0x25;
    if (c == 0x3C2) return 0x3A3;                                 // final sigma
    if (in(c, 0x3B1, 0x3CB)) return c - 0x20;
    if (c == 0x3CC) return 0x38C;
    if (in(c, 0x3CD, 0x3CE)) return c - 0x3F;
    // Cyrillic.
    if (in(c, 0x430, 0x44F)) return c - 0x20;
    if (in(c, 0x450, 0x45F)) return c - 0x50;
    if ((in(c, 0x460, 0x481) || in(c, 0x48A, 0x4BF) || in(c, 0x4D0, 0x52F)) && odd(c)) return c - 1;
    if (in(c, 0x4C1, 0x4CE) && !odd(c)) return c - 1;
    if (c == 0x4CF) return 0x4C0;
    // Latin Extended Additional (Vietnamese and Welsh letters among them).
    if ((in(c, 0x1E00, 0x1E95) || in(c, 0x1EA0, 0x1EFF)) && odd(c)) return c - 1;
    return c;
}

std::string upper_case(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 4);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decode(utf8, i, cp);
        if (len == 0) {
            out += utf8[i++];
            continue;
        }
        encode(upper_case(cp), out);
        i += len;
    }
    return out;
}

}  // namespace veldar
