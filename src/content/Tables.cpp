/*
 * Holds the colour conversions, the asset path helpers and the JSON writers for the table records.
 * Colours travel as six hex digits without a prefix: Rgb::parse reads them and Rgb::hex writes
 * them. The to_json overloads are found by the JSON library through the argument's type, so a
 * record can list a nested value such as an Rgb and have it converted by its own overload.
 */
#include "content/Tables.h"

#include <nlohmann/json.hpp>

namespace veldar {

namespace {
// Returns -1 for any other character, which the caller can tell from a digit by its sign.
int hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// "FF8000" gives 255, 128, 0. "#FF8000" is refused for its seven characters, and there is no
// three-digit short form. Lower case is accepted, so parsing "ff8000" and writing it back gives
// "FF8000".
std::optional<Rgb> Rgb::parse(std::string_view hex) noexcept {
    if (hex.size() != 6) return std::nullopt;
    std::uint8_t channels[3] = {};
    for (int c = 0; c < 3; ++c) {
        const int hi = hex_digit(hex[c * 2]);
        const int lo = hex_digit(hex[c * 2 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Two digits reach at most 15 * 16 + 15 = 255, so the cast loses nothing.
        channels[c] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

std::string Rgb::hex() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Sized up front because the loop writes by index.
    std::string out(6, '0');
    const std::uint8_t channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        // The high four bits come first: 0xE6 gives 14, written E, then 6.
        out[c * 2] = digits[channels[c] >> 4];
        out[c * 2 + 1] = digits[channels[c] & 0xF];
    }
    return out;
}

// Joins the two parts as they are and adds no separator; an empty name yields the directory
// constant alone.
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

using nlohmann::json;

// Written as a plain string, not as an object of channels.
void to_json(json& j, const Rgb& c) { j = c.hex(); }
void to_json(json& j, const PillarInfo& r) { j = {{"id", r.id}, {"name", r.name}, {"icon", r.icon}, {"color", r.color}}; }
// The modifiers are written with all four pillars, zeros included, and short_name goes out under
// the key "short".
void to_json(json& j, const Tactic& r) {
    j = {{"id", r.id}, {"name", r.name}, {"short", r.short_name}, {"desc", r.desc}, {"bonus_text", r.bonus_text},
         {"icon", r.icon}, {"color", r.color}, {"pillar_mods", pillars_to_json(r.pillar_mods)},
         {"attack_bonus", r.attack_bonus}, {"defense_bonus", r.defense_bonus}};
}
void to_json(json& j, const Club& r) {
    j = {{"id", r.id}, {"name", r.name}, {"short", r.short_name}, {"tier", r.tier}, {"diff_label", r.diff_label},
         {"target_rank", r.target_rank}, {"target_text", r.target_text}, {"pitch", r.pitch}, {"primary", r.primary},
         {"secondary", r.secondary}, {"icon", r.icon}, {"base_strength", r.base_strength},
         {"start_pillars", pillars_to_json(r.start_pillars)}};
}
void to_json(json& j, const Chapter& r) {
    j = {{"id", r.id}, {"roman", r.roman}, {"name", r.name}, {"full_title", r.full_title},
         {"subtitle", r.subtitle}, {"accent", r.accent}, {"icon", r.icon}};
}
void to_json(json& j, const Character& r) {
    j = {{"id", r.id}, {"name", r.name}, {"role", r.role}, {"portrait", r.portrait},
         {"accent", r.accent}, {"bg", r.bg}, {"icon", r.icon}};
}
void to_json(json& j, const StatusDef& r) { j = {{"id", r.id}, {"name", r.name}, {"icon", r.icon}, {"color", r.color}}; }
void to_json(json& j, const RivalClub& r) { j = {{"id", r.id}, {"name", r.name}, {"strength", r.strength}, {"derby", r.derby}}; }
void to_json(json& j, const Ending& r) {
    j = {{"id", r.id}, {"pillar", r.pillar}, {"newspaper", r.newspaper}, {"subtitle", r.subtitle},
         {"body", r.body}, {"character", r.character}, {"accent", r.accent}};
}
void to_json(json& j, const Trophy& r) { j = {{"id", r.id}, {"name", r.name}, {"desc", r.desc}, {"icon", r.icon}}; }
void to_json(json& j, const ArcMeta& r) { j = {{"id", r.id}, {"title", r.title}, {"color", r.color}}; }

}  // namespace veldar
