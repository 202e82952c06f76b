#pragma once
// Upper-casing of player-facing text, the same on every machine whatever its
// locale: each letter takes its simple Unicode capital, so a dotted small i
// becomes a plain I ("Fatih" → "FATIH", "ı" → "I"), and ç ğ ö ş ü become
// Ç Ğ Ö Ş Ü. Letters without a single-letter capital (ß, ŉ) stay as they are.
//
//   season_line->set_text("SEZON 2  •  " + upper_case(club.name));
//
// Text that is not valid UTF-8 is copied through byte for byte.

#include <string>
#include <string_view>

namespace veldar {

std::string upper_case(std::string_view utf8);
// The simple capital of one code point (the code point itself when it has none).
char32_t upper_case(char32_t code_point);

}  // namespace veldar
