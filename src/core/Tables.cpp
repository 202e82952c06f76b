/*
 * Converts colours between six hex digits and three byte channels, and turns bare icon and
 * portrait file names into asset paths.
 */
#include "core/Tables.h"

namespace veldar {

namespace {
int hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Rgb> Rgb::parse(std::string_view hex) noexcept {
    // The exact length keeps every index below within 0 to 5; a leading "#" is refused too.
    if (hex.size() != 6) return std::nullopt;
    std::uint8_t channels[3] = {};
    for (int c = 0; c < 3; ++c) {
        const int hi = hex_digit(hex[c * 2]);
        const int lo = hex_digit(hex[c * 2 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "E5" gives 14 * 16 + 5 = 229; two digits reach at most 255, so the cast loses nothing.
        channels[c] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

std::string Rgb::hex() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out(6, '0');
    const std::uint8_t channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        // The high four bits come first: 229 splits into 14 and 5, written "E5".
        out[c * 2] = digits[channels[c] >> 4];
        out[c * 2 + 1] = digits[channels[c] & 0xF];
    }
    return out;
}

std::string icon_path(std::string_view icon_file) {
    std::string out(ICON_DIR);
    out += icon_file;
    return out;
}

std::string portrait_path(std::string_view portrait_file) {
    std::string out(PORTRAIT_DIR);
    out += portrait_file;
    return out;
}

}  // namespace veldar
