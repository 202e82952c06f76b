/*
 * Maps virtual asset paths to files under a root folder, and finds that folder for a build.
 * Reading and the existence test share resolve, so a path refused by one is refused by the other.
 * The folder comes from the environment first, then from a search around the executable, then from
 * a compiled-in path; only the search checks that the folder is there.
 */
#include "foundation/ResourceSource.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef VELDAR_SOURCE_ASSETS_DIR
#define VELDAR_SOURCE_ASSETS_DIR "assets"
#endif

namespace veldar {

std::optional<std::filesystem::path> DirectorySource::resolve(std::string_view path) const {
    constexpr std::string_view prefix = "assets/";
    if (path.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::filesystem::path rel(std::string(path.substr(prefix.size())));
    // "assets//x" leaves "/x", and joining an absolute path would discard root_.
    if (rel.empty() || rel.is_absolute()) return std::nullopt;
    // Compared part by part, so a name such as "a..b" still passes.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return root_ / rel;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // Tests in, not out: an empty file sets out's fail bit, yet is a valid empty result.
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

std::optional<std::string> DirectorySource::read(std::string_view path) const {
    const auto file = resolve(path);
    if (!file) return std::nullopt;
    return read_whole_file(*file);
}

bool DirectorySource::exists(std::string_view path) const {
    const auto file = resolve(path);
    std::error_code ec;
    return file && std::filesystem::is_regular_file(*file, ec);
}

std::filesystem::path packaged_root_for(const std::filesystem::path& executable) {
    std::error_code ec;
    const auto bin = executable.parent_path();
    if (bin.filename() == "bin" || bin.filename() == "games") {
        // <prefix>/games and share/games are Debian's places for a game.
        for (const auto& installed : {bin.parent_path() / "share" / "veldar", bin.parent_path() / "share" / "games" / "veldar"})
            if (std::filesystem::is_directory(installed / "assets" / "data", ec)) return installed;
    }
    // For /src/build/game this tries /src/build, /src, then /.
    for (auto dir = bin; !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::is_directory(dir / "assets" / "data", ec)) return dir;
        // The root is its own parent, so the loop would never end without this.
        if (dir == dir.root_path()) break;
    }
    return {};
}

std::filesystem::path packaged_root() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : packaged_root_for(exe);
}

std::filesystem::path default_assets_dir() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("VELDAR_ASSETS"); env && *env) return env;
    if (const auto root = packaged_root(); !root.empty()) return root / "assets";
    return VELDAR_SOURCE_ASSETS_DIR;
}

}  // namespace veldar
