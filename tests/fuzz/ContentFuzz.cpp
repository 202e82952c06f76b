// The content loader: the packaged tree with one file replaced by the input
// (its first byte picks which) loads or reports faults, never crashes, and
// never lists more than the capped number of faults. The files not replaced
// are thinned (a deck keeps its first two cards, the arcs their first arc),
// so that each load parses a few kilobytes besides the input; the thinned
// tree still loads cleanly, so a good input reaches the whole check.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "FuzzSupport.h"
#include <nlohmann/json.hpp>

#include "content/CardDatabase.h"

using namespace veldar;

namespace {

class MemorySource final : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view path) const override {
        if (path == replaced_path) return std::string(replacement);
        const auto it = files.find(std::string(path));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool exists(std::string_view path) const override { return path == replaced_path || files.count(std::string(path)); }

    std::map<std::string, std::string> files;
    std::string replaced_path;
    std::string_view replacement;
};

MemorySource& packaged() {
    static MemorySource source = [] {
        MemorySource s;
        const std::filesystem::path assets = VELDAR_SOURCE_ASSETS_DIR;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / "data")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const auto path = "assets/" + entry.path().lexically_relative(assets).generic_string();
            auto content = nlohmann::json::parse(text.str());
            if (path.find("/decks/") != std::string::npos && content.size() > 2)
                content.erase(content.begin() + 2, content.end());
            if (path.ends_with("story_arcs.json") && content["arcs"].size() > 1)
                content["arcs"].erase(content["arcs"].begin() + 1, content["arcs"].end());
            s.files[path] = content.dump();
        }
        std::vector<ContentError> errors;
        if (s.files.empty() || !CardDatabase::load(s, errors)) {
            for (const auto& e : errors) std::fprintf(stderr, "thinned tree: %s\n", e.text().c_str());
            std::abort();
        }
        return s;
    }();
    return source;
}

}  // namespace

// With the first byte's top bit set the input is the only file there is:
// every other file is missing, so the load checks the input's own file and
// little else, many times faster than a load of the whole tree.
class AloneSource final : public ResourceSource {
public:
    AloneSource(std::string path, std::string_view text) : path_(std::move(path)), text_(text) {}
    std::optional<std::string> read(std::string_view path) const override {
        if (path == path_) return std::string(text_);
        return std::nullopt;
    }
    bool exists(std::string_view path) const override { return path == path_; }

private:
    std::string path_;
    std::string_view text_;
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MemorySource& source = packaged();
    auto it = source.files.begin();
    std::advance(it, (data[0] & 0x7F) % source.files.size());
    source.replaced_path = it->first;
    source.replacement = fuzz::as_text(data + 1, size - 1);
    const AloneSource alone(it->first, source.replacement);

    std::vector<ContentError> errors;
    const auto db = CardDatabase::load(data[0] & 0x80 ? static_cast<const ResourceSource&>(alone) : source, errors);
    if (db.has_value() != errors.empty()) std::abort();
    if (errors.size() > CardDatabase::MAX_LISTED_ERRORS + 1) std::abort();
    for (const auto& e : errors) (void)e.text();
    return 0;
}
