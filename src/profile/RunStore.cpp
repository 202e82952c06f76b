#include "profile/RunStore.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "content/StoredJson.h"
#include "profile/AtomicFile.h"

namespace veldar {

namespace {

// run.json.<pid>-<n>.tmp, the temporary name of earlier builds; today's are
// those of the shared write path.
bool is_old_temp_name(const std::string& name) {
    const std::string prefix = std::string(RunStore::RUN_FILE_NAME) + ".";
    return name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp");
}

}  // namespace

RunStore::RunStore(const std::filesystem::path& data_dir) {
    if (!data_dir.empty()) path_ = data_dir / RUN_FILE_NAME;
}

std::optional<std::string> RunStore::read(std::string& problem) {
    problem.clear();
    if (path_.empty()) return std::nullopt;
    stored::remove_stale_temp_files(path_);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), ec)) {
        struct stat st {};
        if (is_old_temp_name(entry.path().filename().string()) && ::lstat(entry.path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            ::unlink(entry.path().c_str());
    }
    auto file = stored::read_regular_file(path_, MAX_FILE_BYTES);
    switch (file.status) {
    case stored::FileRead::missing: return std::nullopt;
    case stored::FileRead::not_regular: problem = "it is not a regular file"; return std::nullopt;
    case stored::FileRead::too_large: problem = "it is larger than a run can be"; return std::nullopt;
    case stored::FileRead::unreadable: problem = std::strerror(file.error_code); return std::nullopt;
    case stored::FileRead::ok: break;
    }
    return std::move(file.text);
}

bool RunStore::write(const std::string& text) {
    ++write_count_;
    if (path_.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    const int error_code = stored::write_file_atomically(path_, text);
    if (error_code == 0) return true;
    if (!write_failure_reported_) {
        write_failure_reported_ = true;
        std::cerr << "RunStore: the run could not be written to " << path_.string() << " ("
                  << std::strerror(error_code) << "); play goes on, but this run cannot be continued after a restart.\n";
    }
    ::unlink(path_.c_str());
    return false;
}

void RunStore::remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

std::optional<std::filesystem::path> RunStore::set_aside(const std::string& why) {
    if (path_.empty()) return std::nullopt;
    const auto dir = path_.parent_path();
    const auto stamp = stored::utc_stamp();
    for (int n = 0; n < 100; ++n) {
        const auto backup = dir / ("run.damaged-" + stamp + (n ? "-" + std::to_string(n) : std::string()) + ".json");
        if (stored::rename_no_replace(path_, backup)) {
            std::cerr << "RunStore: the saved run cannot be continued (" << why << "); it was moved to "
                      << backup.string() << ".\n";
            return backup;
        }
        if (errno != EEXIST) break;
    }
    std::cerr << "RunStore: the saved run cannot be continued (" << why << ") nor moved aside ("
              << std::strerror(errno) << "); it is not offered.\n";
    return std::nullopt;
}

}  // namespace veldar
