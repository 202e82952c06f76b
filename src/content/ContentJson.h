#pragma once
// Helpers for the content loaders: reading a JSON file through the resource
// seam and reading the fields of a table row with every fault reported.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/ContentError.h"
#include "content/PillarSet.h"
#include "foundation/ResourceSource.h"
#include "content/Tables.h"

namespace veldar::content {

// Bounds on one content file, the packaged one or a patch's: a patch is
// somebody else's file, and the game builds its card index from it before the
// first frame. The packaged files are far inside them (the largest is 40 KB,
// its longest list 14 items, its longest text 167 bytes).
inline constexpr std::size_t MAX_CONTENT_FILE_BYTES = 1024 * 1024;
inline constexpr std::size_t MAX_CONTENT_LIST_ITEMS = 1000;  // cards of a deck, lines, names, rows
inline constexpr std::size_t MAX_CONTENT_TEXT_BYTES = 2048;  // a card's text, a label, a diary line
inline constexpr int MAX_CONTENT_NESTING = 32;

// The parsed file, or nothing with the fault noted (missing, unreadable, not
// JSON, past one of the bounds above).
std::optional<nlohmann::json> read_json(const ResourceSource& source, std::string_view path,
                                        std::vector<ContentError>& errors);

bool is_snake_id(std::string_view id) noexcept;

// A key as its fault messages name it: "key", in double quotes.
std::string quoted(std::string_view key);

// Reads the fields of one table row. Every field named is required; a missing
// field, a wrong type or a key that is not among the fields read is a fault.
class RowReader {
public:
    RowReader(const nlohmann::json& row, std::string file, std::string item, std::vector<ContentError>& errors);
    // Notes keys that no read asked for; call after the last read. True when
    // the row had no fault at all.
    bool finish();

    void fail(const std::string& rule);

    std::string text(std::string_view key);           // non-empty string
    Rgb color(std::string_view key);                  // six hex digits
    int whole(std::string_view key);
    double real(std::string_view key);
    bool flag(std::string_view key);
    PillarSet pillars(std::string_view key);          // all four pillars, whole numbers
    std::string id(std::string_view key = "id");      // snake_case
    const nlohmann::json* field(std::string_view key) { return take(key); }  // any type; nullptr when missing

private:
    const nlohmann::json* take(std::string_view key);

    const nlohmann::json& row_;
    std::string file_;
    std::string item_;
    std::vector<ContentError>& errors_;
    std::vector<std::string> read_;
    bool ok_ = true;
};

}  // namespace veldar::content
