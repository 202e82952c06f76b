#pragma once
// The game's named colours. The four rules by which screens derive new ones
// (lightened, darkened, mixed, scaled) are members of Color.

#include "content/Tables.h"
#include "platform/Geometry.h"

namespace veldar {

// A content colour (six hex digits in the data) as a drawing colour.
constexpr Color color_of(const Rgb& c, float alpha = 1.0f) noexcept {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha};
}

inline constexpr Color COL_BG_DARK = Color::hex("0B1116");
inline constexpr Color COL_PANEL_DARK = Color::hex("111A21");
inline constexpr Color COL_PANEL_DEEP = Color::hex("0D151B");
inline constexpr Color COL_CARD_FRAME = Color::hex("1B242B");
inline constexpr Color COL_CREAM = Color::hex("F5EFE0");
inline constexpr Color COL_CREAM_MUTED = Color::hex("B9B09A");
inline constexpr Color COL_GOLD = Color::hex("E6B846");
inline constexpr Color COL_GOLD_BRIGHT = Color::hex("FFE285");
inline constexpr Color COL_GOLD_DEEP = Color::hex("8A5E14");
inline constexpr Color COL_GOLD_DIM = Color::hex("8A6E31");
inline constexpr Color COL_EMERALD = Color::hex("2CC47F");
inline constexpr Color COL_EMERALD_DEEP = Color::hex("125E3B");
inline constexpr Color COL_CRIMSON = Color::hex("E34B4B");
inline constexpr Color COL_CRIMSON_DEEP = Color::hex("781B1B");

}  // namespace veldar
