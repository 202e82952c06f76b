#pragma once
// Small text rules shared by the career screens.

#include <string>
#include <string_view>

namespace veldar {

// A reputation as five stars: r filled "★" then 5 − r empty "☆", with r
// held to 1..5 first.
std::string reputation_stars(int reputation);

// The text without the blanks around it (spaces, tabs, line breaks, and the
// no-break and ideographic spaces an input method may send); inner blanks stay.
std::string trim_blanks(std::string_view text);

}  // namespace veldar
