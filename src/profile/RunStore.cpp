/*
 * Keeps the text of one saved run in a single file: read, replaced, removed, or moved aside when
 * it cannot be continued. Changes are made on the caller's thread, or handed to a BackgroundWriter
 * once one is set; reading and moving aside wait for that writer first. With an empty path nothing
 * touches the disk.
 */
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
    // The length test asks for at least one character between prefix and ending. Without it
    // "run.json.tmp" would match too, its one dot serving both.
    const std::string prefix = std::string(RunStore::RUN_FILE_NAME) + ".";
    return name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp");
}

}  // namespace

RunStore::RunStore(const std::filesystem::path& data_dir) {
    if (!data_dir.empty()) path_ = data_dir / RUN_FILE_NAME;
}

// Nothing with an empty `problem` means there is no run to read; nothing with a text in it means a
// file is there but could not be used.
std::optional<std::string> RunStore::read(std::string& problem) {
    problem.clear();
    if (path_.empty()) return std::nullopt;
    // Otherwise the text read could be older than the last one given to write().
    wait_for_writes();
    stored::remove_stale_temp_files(path_);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), ec)) {
        // lstat does not follow links, so a link or folder that happens to bear such a name stays.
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

namespace {

// One write of the run file, on the caller's thread or the writer's: a
// failure is said once, and the old file goes so that a run that could not be
// kept up to date is never offered later.
int write_run_file(const std::filesystem::path& path, const std::string& text, std::atomic<bool>& reported) {
    std::error_code ec;
    // The atomic write needs the directory to exist. An error here is not looked at, since the
    // write then fails and reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    const int error_code = stored::write_file_atomically(path, text);
    if (error_code == 0) return 0;
    // exchange sets the flag and tells whether it was set, so one failure is printed even if two
    // threads get here together.
    if (!reported.exchange(true))
        std::cerr << "RunStore: the run could not be written to " << path.string() << " ("
                  << std::strerror(error_code) << "); play goes on, but this run cannot be continued after a restart.\n";
    ::unlink(path.c_str());
    return error_code;
}

}  // namespace

// With a background writer, true means only that the text was handed over. The count goes up for
// each call, even one that stores nothing.
bool RunStore::write(const std::string& text) {
    ++write_count_;
    if (path_.empty()) return false;
    // The job takes its own copy of failure_reported_ and does not capture the store.
    if (background_) {
        // Said here, with what it means for the run: the writer hears success.
        background_->submit(path_, text, [reported = failure_reported_](const std::filesystem::path& path,
                                                                        const std::string& bytes) {
            write_run_file(path, bytes, *reported);
            return 0;
        });
        return true;
    }
    return write_run_file(path_, text, *failure_reported_) == 0;
}

// With a writer set, the removal goes through it as well: a file unlinked at once could be created
// again by a write still waiting there.
void RunStore::remove() {
    if (path_.empty()) return;
    if (background_) {
        background_->submit(path_, std::string(), [](const std::filesystem::path& path, const std::string&) {
            ::unlink(path.c_str());
            return 0;
        });
        return;
    }
    ::unlink(path_.c_str());
}

// The old writer is drained before the change, so that two writers do not work on the run file at
// once. Null goes back to writing on the caller's thread.
void RunStore::write_in_background(BackgroundWriter* writer) {
    if (background_ && background_ != writer) background_->wait();
    background_ = writer;
}

void RunStore::wait_for_writes() {
    if (background_) background_->wait();
}

std::optional<std::filesystem::path> RunStore::set_aside(const std::string& why) {
    if (path_.empty()) return std::nullopt;
    wait_for_writes();  // the file moved is the last one written
    const auto dir = path_.parent_path();
    const auto stamp = stored::utc_stamp();
    // The stamp counts whole seconds, so two backups can want the same name. The first try has no
    // number, the next ones end in "-1" to "-99".
    for (int n = 0; n < 100; ++n) {
        const auto backup = dir / ("run.damaged-" + stamp + (n ? "-" + std::to_string(n) : std::string()) + ".json");
        if (stored::rename_no_replace(path_, backup)) {
            std::cerr << "RunStore: the saved run cannot be continued (" << why << "); it was moved to "
                      << backup.string() << ".\n";
            return backup;
        }
        // Only a taken name is worth another try; a different error would meet the next name as
        // well.
        if (errno != EEXIST) break;
    }
    std::cerr << "RunStore: the saved run cannot be continued (" << why << ") nor moved aside ("
              << std::strerror(errno) << "); it is not offered.\n";
    return std::nullopt;
}

}  // namespace veldar
