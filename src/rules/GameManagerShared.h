#pragma once
// Small helpers shared by the section files of GameManager; not part of the
// rules' interface.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace veldar::rules_detail {

inline constexpr std::string_view CLUB_FALLBACK_NAME = "KULÜBÜMÜZ";

// Whole-number division rounded to the nearest, halves away from zero.
constexpr std::int64_t round_div(std::int64_t num, std::int64_t den) {
    if (den < 0) num = -num, den = -den;
    const std::int64_t twice = 2 * num;
    return twice >= 0 ? (twice + den) / (2 * den) : -((-twice + den) / (2 * den));
}

constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Fills %s and %d placeholders in order with already formatted pieces.
std::string fill(std::string_view format, std::initializer_list<std::string_view> pieces);

}  // namespace veldar::rules_detail
