/*
 * Loads a content file into a JSON tree and reads typed values out of its rows, adding faults to a
 * shared error list as it goes. read_json checks the raw text, parses it, then searches the tree
 * for NUL characters and oversized parts, stopping at the first stage that fails. A RowReader
 * takes one row: its typed getters go through take(), which notes each key asked for, and finish()
 * compares those notes with the keys present. A getter that fails still returns a fallback value,
 * so a row's values count only once finish() has returned true.
 */
#include "content/ContentJson.h"

#include <algorithm>

#include "foundation/JsonLimits.h"

namespace veldar::content {

using nlohmann::json;

std::string quoted(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    out += '"';
    out.append(key);
    out += '"';
    return out;
}

namespace {

// The DOM parser, noting where the first fault sits instead of throwing: a
// number too large for a double is an out-of-range fault the plain parser
// reports without a position.
struct LocatingParser : nlohmann::detail::json_sax_dom_parser<json> {
    // With exceptions off, faults come back as a false result from sax_parse, which read_json
    // tests.
    explicit LocatingParser(json& out) : json_sax_dom_parser(out, /*allow_exceptions=*/false) {}
    // Hides the base class's handler of the same name. The parser calls it on the static type it
    // is given, so read_json must pass a LocatingParser pointer, not one to the base.
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        fault_position = position;
        fault_token = token;
        fault_id = ex.id;
        fault_text = ex.what();
        // Returning false ends the parse, so the fields keep the first fault.
        return false;
    }
    std::size_t fault_position = 0;
    std::string fault_token;
    std::string fault_text;
    int fault_id = 0;
};

int line_at(std::string_view text, std::size_t position) {
    // A fault at the end of the input can be placed past the last byte; without the clamp the
    // count would run off the text.
    position = std::min(position, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Whether any string of the document (value or key) holds a NUL. Walks
// without recursion, however deep the file nests, and without building paths.
bool any_nul_string(const json& root) {
    std::vector<const json*> stack{&root};
    while (!stack.empty()) {
        const json* node = stack.back();
        stack.pop_back();
        if (node->is_string()) {
            if (holds_nul(node->get_ref<const std::string&>())) return true;
        } else if (node->is_array()) {
            for (const auto& item : *node) stack.push_back(&item);
        } else if (node->is_object()) {
            for (const auto& [key, value] : node->items()) {
                if (holds_nul(key)) return true;
                // The address is that of the element inside the tree, so it stays valid after the
                // loop moves on.
                stack.push_back(&value);
            }
        }
    }
    return false;
}

// The JSON pointer of the first such string, for the message.
std::string first_nul_string(const json& root) {
    // Each entry carries its own path string, a cost that grows with depth, so read_json calls
    // this only after any_nul_string has found something.
    std::vector<std::pair<const json*, std::string>> stack{{&root, ""}};
    while (!stack.empty()) {
        // The entry is moved out before the pop destroys it.
        auto [node, path] = std::move(stack.back());
        stack.pop_back();
        if (node->is_string()) {
            if (holds_nul(node->get_ref<const std::string&>())) return path.empty() ? "/" : path;
        } else if (node->is_array()) {
            // Pushed from the last index down, so that item 0 is popped and searched first.
            for (std::size_t i = node->size(); i-- > 0;) stack.emplace_back(&(*node)[i], path + "/" + std::to_string(i));
        } else if (node->is_object()) {
            for (const auto& [key, value] : node->items()) {
                // The path is cut at the NUL to keep it out of the message: a key of "ab", NUL,
                // "c" is shown as "/ab".
                if (holds_nul(key)) return path + "/" + key.substr(0, key.find('\0'));
                stack.emplace_back(&value, path + "/" + key);
            }
        }
    }
    return "/";
}

// The first list or text of the document past its bound, described; empty
// when there is none. Walks without recursion.
std::string first_over_bound(const json& root) {
    std::vector<const json*> stack{&root};
    while (!stack.empty()) {
        const json* node = stack.back();
        stack.pop_back();
        if (node->is_string()) {
            // Sizes are in bytes, not characters, and a text of exactly the bound passes.
            if (node->get_ref<const std::string&>().size() > MAX_CONTENT_TEXT_BYTES)
                return "a text longer than " + std::to_string(MAX_CONTENT_TEXT_BYTES) + " bytes";
        } else if (node->is_array()) {
            if (node->size() > MAX_CONTENT_LIST_ITEMS)
                return "a list of more than " + std::to_string(MAX_CONTENT_LIST_ITEMS) + " items";
            for (const auto& item : *node) stack.push_back(&item);
        } else if (node->is_object()) {
            if (node->size() > MAX_CONTENT_LIST_ITEMS)
                return "an object of more than " + std::to_string(MAX_CONTENT_LIST_ITEMS) + " keys";
            for (const auto& [key, value] : node->items()) {
                if (key.size() > MAX_CONTENT_TEXT_BYTES)
                    return "a key longer than " + std::to_string(MAX_CONTENT_TEXT_BYTES) + " bytes";
                stack.push_back(&value);
            }
        }
    }
    return {};
}

}  // namespace

// An empty result goes with exactly one new entry in errors; a successful read adds none.
std::optional<json> read_json(const ResourceSource& source, std::string_view path, std::vector<ContentError>& errors) {
    const std::string file(path);
    const auto text = source.read(path);
    if (!text) {
        errors.push_back({file, "", "the file is missing or unreadable"});
        return std::nullopt;
    }
    // Runs on the raw text, so a file over the size or nesting limit is refused before a tree is
    // built from it.
    if (const auto problem = json_text_problem(*text, MAX_CONTENT_FILE_BYTES, MAX_CONTENT_NESTING)) {
        errors.push_back({file, "", "the file is " + *problem + ", more than content may be"});
        return std::nullopt;
    }
    json parsed;
    LocatingParser parser(parsed);
    if (!json::sax_parse(*text, &parser)) {
        const int line = line_at(*text, parser.fault_position);
        // 406 is the JSON library's id for a number out of range. Such a token is well-formed
        // JSON, so it gets its own message quoting the number.
        if (parser.fault_id == 406)
            errors.push_back({file, "", "a number too large to hold: " + parser.fault_token, line});
        else {
            // "[json.exception.parse_error.101] parse error at ...": the tag says nothing to a content maker.
            std::string what = parser.fault_text;
            // Only a tag at the very start is cut, up to the first "] "; a message of another
            // shape is kept whole.
            if (const auto close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
                what.erase(0, close + 2);
            errors.push_back({file, "", "not valid JSON: " + what, line});
        }
        return std::nullopt;
    }
    if (any_nul_string(parsed)) {
        errors.push_back({file, "", "a string holds a NUL character (at " + first_nul_string(parsed) + ")"});
        return std::nullopt;
    }
    if (const auto problem = first_over_bound(parsed); !problem.empty()) {
        errors.push_back({file, "", "the file holds " + problem + ", more than content may"});
        return std::nullopt;
    }
    return parsed;
}

// "fh_var2" passes; "2nd", "_a" and "Deck" fail on their first character. The ranges are spelled
// out, so the locale has no say.
bool is_snake_id(std::string_view id) noexcept {
    if (id.empty() || !(id.front() >= 'a' && id.front() <= 'z')) return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

RowReader::RowReader(const json& row, std::string file, std::string item, std::vector<ContentError>& errors)
    : row_(row), file_(std::move(file)), item_(std::move(item)), errors_(errors) {
    if (!row_.is_object()) fail("a row must be an object");
}

// Call it after the last getter: a key not yet asked for is reported as unknown. A second call
// would report the same unknown keys again.
bool RowReader::finish() {
    if (row_.is_object())
        for (const auto& [key, value] : row_.items())
            if (std::find(read_.begin(), read_.end(), key) == read_.end()) fail("unknown key \"" + key + "\"");
    return ok_;
}

// Notes the fault and carries on, so one pass over a row can report several.
void RowReader::fail(const std::string& rule) {
    ok_ = false;
    errors_.push_back({file_, item_, rule});
}

// A null result means the fault is already reported, so getters return their fallback without
// adding another.
const json* RowReader::take(std::string_view key) {
    // Noted before the lookup, so a key whose value later proves wrong is not also called unknown
    // by finish().
    read_.emplace_back(key);
    // The constructor has already reported a row that isn't an object; staying silent here avoids
    // a "missing" error for every key.
    if (!row_.is_object()) return nullptr;
    const auto it = row_.find(std::string(key));
    if (it == row_.end()) {
        fail(quoted(key) + " is missing");
        return nullptr;
    }
    return &*it;
}

std::string RowReader::text(std::string_view key) {
    const json* v = take(key);
    if (!v) return {};
    if (!v->is_string() || v->get_ref<const std::string&>().empty()) {
        fail(quoted(key) + " must be a non-empty string");
        return {};
    }
    return v->get<std::string>();
}

// Unlike text(), a string that breaks the rule is still returned as written, with the row marked
// as failed.
std::string RowReader::id(std::string_view key) {
    const json* v = take(key);
    if (!v) return {};
    if (!v->is_string() || !is_snake_id(v->get_ref<const std::string&>())) {
        fail(quoted(key) + " must be a lower-case snake_case id");
        return v->is_string() ? v->get<std::string>() : std::string();
    }
    return v->get<std::string>();
}

Rgb RowReader::color(std::string_view key) {
    const json* v = take(key);
    if (!v) return {};
    if (v->is_string())
        if (const auto c = Rgb::parse(v->get_ref<const std::string&>())) return *c;
    // Reached both by a value that isn't a string and by a string Rgb::parse turns down.
    fail(quoted(key) + " must be a colour of six hex digits, as \"E5B94C\"");
    return {};
}

int RowReader::whole(std::string_view key) {
    const json* v = take(key);
    if (!v) return 0;
    // The test is on how the number is written: 3 is an integer to the parser, while 3.0 is a
    // float and is refused.
    if (!v->is_number_integer() || v->get<long long>() < -1000000 || v->get<long long>() > 1000000) {
        fail(quoted(key) + " must be a whole number");
        return 0;
    }
    return v->get<int>();
}

double RowReader::real(std::string_view key) {
    const json* v = take(key);
    if (!v) return 0.0;
    // Integers are accepted too, so 2 is read as 2.0.
    if (!v->is_number()) {
        fail(quoted(key) + " must be a number");
        return 0.0;
    }
    return v->get<double>();
}

bool RowReader::flag(std::string_view key) {
    const json* v = take(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        fail(quoted(key) + " must be true or false");
        return false;
    }
    return v->get<bool>();
}

PillarSet RowReader::pillars(std::string_view key) {
    PillarSet out;
    const json* v = take(key);
    if (!v) return out;
    if (!v->is_object()) {
        fail(quoted(key) + " must be an object of the four pillars");
        return out;
    }
    // Two passes: this one looks for keys that are not pillars, the next for pillars absent or not
    // whole numbers. A misspelt pillar therefore gives two errors, one for the unknown key and one
    // for the pillar it left out, whose slot in the result keeps its initial value.
    for (const auto& [pillar, value] : v->items())
        if (!pillar_index(pillar)) fail(quoted(key) + " has an unknown pillar \"" + pillar + "\"");
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        const auto it = v->find(std::string(PILLARS[i]));
        if (it == v->end() || !it->is_number_integer())
            fail(quoted(key) + " needs a whole number for \"" + std::string(PILLARS[i]) + "\"");
        else
            out[i] = it->get<int>();
    }
    return out;
}

}  // namespace veldar::content
