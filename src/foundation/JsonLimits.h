#pragma once
// Bounds on JSON text that comes from outside: a console line, a line of a
// --script or --rules-setup file, a content file. Checked on the raw text,
// before a parser builds anything, so that a line nested a hundred thousand
// deep never reaches code that recurses over it.
//
//   if (auto problem = json_text_problem(line, MAX_JSON_LINE_BYTES)) { ... *problem ... }

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace veldar {

// One call or one scripted action fits in a few hundred bytes; the longest a
// script writes (a whole card for "set") is a few kilobytes.
inline constexpr std::size_t MAX_JSON_LINE_BYTES = 64 * 1024;
// A script or setup file of a few thousand lines is a few hundred kilobytes.
inline constexpr std::size_t MAX_JSON_LINES_FILE_BYTES = 16 * 1024 * 1024;
// The deepest a call nests is a card inside "set" (five levels); writing a
// value back, comparing and destroying it recurse once per level.
inline constexpr int MAX_JSON_NESTING = 32;

// The deepest nesting of arrays and objects in the text, counted outside
// strings. Stops counting (and returns limit + 1) once past limit.
int json_nesting_depth(std::string_view text, int limit = MAX_JSON_NESTING);

// Why the text may not be parsed: longer than max_bytes, or nested deeper
// than max_depth; nothing when it may.
std::optional<std::string> json_text_problem(std::string_view text, std::size_t max_bytes,
                                             int max_depth = MAX_JSON_NESTING);

// std::getline that keeps at most max_bytes + 1 bytes of a line (the rest up
// to its end is read and dropped), so an endless line costs no memory and is
// still seen as too long. False at the end of the input.
bool read_bounded_line(std::istream& in, std::string& line, std::size_t max_bytes = MAX_JSON_LINE_BYTES);

// Reads at most max_bytes of a file (a pipe or FIFO too, as a script may come
// from one). False with `why` set when it cannot be opened or holds more.
bool read_bounded_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text, std::string& why);

}  // namespace veldar
