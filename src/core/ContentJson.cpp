/*
 * Loads JSON content and reads table rows field by field, gathering faults in a shared error list
 * instead of stopping at the first. A RowReader is built on one row, asked for each key by the
 * typed readers, then closed with finish(). Each typed reader goes through take(), which notes the
 * key as known, so finish() can report the keys nobody asked for. A fault yields a fallback value
 * and clears the row's verdict, so values count only once finish() returns true.
 */
#include "core/ContentJson.h"

#include <algorithm>

namespace veldar::content {

using nlohmann::json;

namespace {
std::string quote(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    out += '"';
    out.append(key);
    out += '"';
    return out;
}
}  // namespace

std::optional<json> read_json(const ResourceSource& source, std::string_view path, std::vector<ContentError>& errors) {
    const auto text = source.read(path);
    if (!text) {
        errors.push_back({std::string(path), "", "the file is missing or unreadable"});
        return std::nullopt;
    }
    try {
        return json::parse(*text);
    } catch (const json::parse_error& e) {
        errors.push_back({std::string(path), "", std::string("not valid JSON: ") + e.what()});
        return std::nullopt;
    }
}

// The first character must be a letter, so "fh_var_scandal" passes and "2nd_half" does not.
// Underscores may repeat or end the id.
bool is_snake_id(std::string_view id) noexcept {
    if (id.empty() || !(id.front() >= 'a' && id.front() <= 'z')) return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

RowReader::RowReader(const json& row, std::string file, std::string item, std::vector<ContentError>& errors)
    : row_(row), file_(std::move(file)), item_(std::move(item)), errors_(errors) {
    if (!row_.is_object()) fail("a row must be an object");
}

// Call this after the last field has been read: a key not yet asked for would be reported as
// unknown.
bool RowReader::finish() {
    if (row_.is_object())
        for (const auto& [key, value] : row_.items())
            if (std::find(read_.begin(), read_.end(), key) == read_.end()) fail("unknown key \"" + key + "\"");
    return ok_;
}

void RowReader::fail(const std::string& rule) {
    ok_ = false;
    errors_.push_back({file_, item_, rule});
}

const json* RowReader::take(std::string_view key) {
    // Noted before the lookup, so a key whose value is then refused is not reported a second time
    // as unknown.
    read_.emplace_back(key);
    // The constructor has already reported a row that is no object; staying silent here keeps that
    // to one error rather than one per field.
    if (!row_.is_object()) return nullptr;
    const auto it = row_.find(std::string(key));
    if (it == row_.end()) {
        fail(quote(key) + " is missing");
        return nullptr;
    }
    return &*it;
}

std::string RowReader::text(std::string_view key) {
    const json* v = take(key);
    if (!v) return {};
    if (!v->is_string() || v->get_ref<const std::string&>().empty()) {
        fail(quote(key) + " must be a non-empty string");
        return {};
    }
    return v->get<std::string>();
}

std::string RowReader::id(std::string_view key) {
    const json* v = take(key);
    if (!v) return {};
    if (!v->is_string() || !is_snake_id(v->get_ref<const std::string&>())) {
        fail(quote(key) + " must be a lower-case snake_case id");
        // The malformed id is still handed back, so a non-empty result does not mean a valid one.
        return v->is_string() ? v->get<std::string>() : std::string();
    }
    return v->get<std::string>();
}

Rgb RowReader::color(std::string_view key) {
    const json* v = take(key);
    if (!v) return {};
    if (v->is_string())
        if (const auto c = Rgb::parse(v->get_ref<const std::string&>())) return *c;
    fail(quote(key) + " must be a colour of six hex digits, as \"E5B94C\"");
    return {};
}

int RowReader::whole(std::string_view key) {
    const json* v = take(key);
    if (!v) return 0;
    if (!v->is_number_integer() || v->get<long long>() < -1000000 || v->get<long long>() > 1000000) {
        fail(quote(key) + " must be a whole number");
        return 0;
    }
    return v->get<int>();
}

double RowReader::real(std::string_view key) {
    const json* v = take(key);
    if (!v) return 0.0;
    if (!v->is_number()) {
        fail(quote(key) + " must be a number");
        return 0.0;
    }
    return v->get<double>();
}

bool RowReader::flag(std::string_view key) {
    const json* v = take(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        fail(quote(key) + " must be true or false");
        return false;
    }
    return v->get<bool>();
}

PillarSet RowReader::pillars(std::string_view key) {
    PillarSet out;
    const json* v = take(key);
    if (!v) return out;
    if (!v->is_object()) {
        fail(quote(key) + " must be an object of the four pillars");
        return out;
    }
    // A misspelt pillar gives two errors: its own name is unknown here, and the pillar it should
    // have been is found missing by the loop below.
    for (const auto& [pillar, value] : v->items())
        if (!pillar_index(pillar)) fail(quote(key) + " has an unknown pillar \"" + pillar + "\"");
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
        const auto it = v->find(std::string(PILLARS[i]));
        if (it == v->end() || !it->is_number_integer())
            fail(quote(key) + " needs a whole number for \"" + std::string(PILLARS[i]) + "\"");
        else
            out[i] = it->get<int>();
    }
    return out;
}

}  // namespace veldar::content
