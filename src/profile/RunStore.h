#pragma once
// The saved run: one file, run.json, in the data directory beside the
// profile (never inside it). This store only moves text to and from disk;
// what the text says is the rules' business (rules/StateJson.h). Writes are
// whole-file and atomic like the profile's; a file the rules could not use is
// moved aside to a dated name, never deleted.
//
// A store built without a directory keeps nothing.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/BackgroundWriter.h"

namespace veldar {

class RunStore {
public:
    static constexpr std::string_view RUN_FILE_NAME = "run.json";
    // A long career's run is some tens of kilobytes; past this it is not one.
    static constexpr std::size_t MAX_FILE_BYTES = 4 * 1024 * 1024;

    RunStore() = default;
    explicit RunStore(const std::filesystem::path& data_dir);

    const std::filesystem::path& path() const { return path_; }

    // The file's text; nothing when there is no file (or no directory). A
    // file that is there but cannot be read (too large, not a regular file,
    // an I/O error) gives nothing with `problem` set, for the caller to set
    // aside. Removes the temporary files of writes a kill cut short.
    std::optional<std::string> read(std::string& problem);
    // Replaces the file with `text` by stored::write_file_atomically (a
    // temporary file of this write, flushed, read back, renamed over it). False on failure, which is said on
    // standard error the first time only; the old file is then removed, so
    // a run that could not be kept up to date is never offered later.
    // Handed to a background writer, true once handed over: the failure is
    // then met, said and answered the same way on the writer's thread.
    bool write(const std::string& text);
    // Removes the file (the career has ended); nothing when there is none.
    // With a background writer, after the writes handed to it before.
    void remove();
    // Moves the file to run.damaged-<UTC stamp>.json beside it and says so on
    // one line of standard error with `why`. The backup, or nothing when the
    // file could not be moved (it then stays, and is refused again next time).
    std::optional<std::filesystem::path> set_aside(const std::string& why);

    // From now on writes and removals go to `writer` (which must outlive this
    // store or be unset first), in order with whatever else it writes: given
    // the profile's writer, the run never reaches the disk ahead of the
    // profile it copies. Null works at once again.
    void write_in_background(BackgroundWriter* writer);
    // Returns once every write and removal handed to the writer is done.
    void wait_for_writes();

    std::uint64_t write_count() const { return write_count_; }

private:
    std::filesystem::path path_;
    std::uint64_t write_count_ = 0;
    BackgroundWriter* background_ = nullptr;
    // Set by the first failed write, on whichever thread wrote.
    std::shared_ptr<std::atomic<bool>> failure_reported_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace veldar
