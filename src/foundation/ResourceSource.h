#pragma once
// The seam through which content is read. Paths are virtual and always start
// with "assets/" (for example "assets/data/tactics.json"). The game serves them
// from the resource file system, where a patch pack can replace a packaged
// file; tools and tests read a plain directory.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veldar {

class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    // The whole file, or nothing when it is missing or unreadable.
    virtual std::optional<std::string> read(std::string_view path) const = 0;
    virtual bool exists(std::string_view path) const = 0;
};

// The whole of a file on disk, or nothing when it is missing or a read fails.
std::optional<std::string> read_whole_file(const std::filesystem::path& file);

// Serves "assets/<rest>" from <assets_dir>/<rest>. Paths that climb out of the
// directory ("..") or are absolute are refused.
class DirectorySource final : public ResourceSource {
public:
    explicit DirectorySource(std::filesystem::path assets_dir) : root_(std::move(assets_dir)) {}
    std::optional<std::string> read(std::string_view path) const override;
    bool exists(std::string_view path) const override;
    const std::filesystem::path& root() const { return root_; }

private:
    std::optional<std::filesystem::path> resolve(std::string_view path) const;
    std::filesystem::path root_;
};

// The folder that holds a build's packaged "assets" and "shaders", found from
// the executable's own path so that the game runs from any working directory:
// <prefix>/share/veldar or <prefix>/share/games/veldar for a binary installed
// in <prefix>/bin or <prefix>/games (a Debian system), else the
// nearest folder above the executable that holds assets/data (a build tree
// inside the source tree). Empty when neither exists.
std::filesystem::path packaged_root_for(const std::filesystem::path& executable);
std::filesystem::path packaged_root();

// The packaged assets folder of a build: VELDAR_ASSETS if set, else the
// "assets" of packaged_root(), else the source tree's folder.
std::filesystem::path default_assets_dir();

}  // namespace veldar
