/*
 * Bounds input in two stages: the readers cap what is kept in memory, and the text checks then
 * count bytes and brackets without parsing. The stages share no state, only the limit: a line cut
 * at max_bytes + 1 still fails json_text_problem when both are given the same max_bytes.
 */
#include "foundation/JsonLimits.h"

#include <fstream>

namespace veldar {

int json_nesting_depth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so \" does not end the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With limit 32, the 33rd open bracket returns 33 and the rest goes unread.
            if (deepest > limit) return limit + 1;
        } else if (c == ']' || c == '}') {
            // A stray closer must not push depth below zero, or "]][[" would count as 0 instead of
            // 2.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

std::optional<std::string> json_text_problem(std::string_view text, std::size_t max_bytes, int max_depth) {
    if (text.size() > max_bytes)
        return "longer than " + std::to_string(max_bytes) + " bytes";
    if (json_nesting_depth(text, max_depth) > max_depth)
        return "nested deeper than " + std::to_string(max_depth) + " levels";
    return std::nullopt;
}

bool read_bounded_line(std::istream& in, std::string& line, std::size_t max_bytes) {
    line.clear();
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') return true;
        // With max_bytes 4, "abcdefg" is kept as "abcde".
        if (line.size() <= max_bytes) line.push_back(static_cast<char>(c));
    }
    // True for a last line that has no newline.
    return any;
}

bool read_bounded_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text, std::string& why) {
    text.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read " + file.string();
        return false;
    }
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto n = static_cast<std::size_t>(in.gcount());
        // Tested before appending, so text never outgrows max_bytes; exactly max_bytes passes.
        if (text.size() + n > max_bytes) {
            text.clear();
            why = file.string() + " is larger than " + std::to_string(max_bytes / (1024 * 1024)) + " MB";
            return false;
        }
        text.append(buffer, n);
    }
    return true;
}

}  // namespace veldar
