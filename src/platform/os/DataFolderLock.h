#pragma once
// One writer per data folder: the game and the rules console hold an advisory
// lock on a file in the folder for the life of the process, so a second
// instance can tell that the profile is in use and leave it alone.
//
//   DataFolderLock lock(data_dir);
//   if (lock.taken_by_another()) { ...say so, write nothing... }
//
// The lock is flock(2) on DataFolderLock::FILE_NAME: the kernel drops it when
// the process ends, however it ends, so a killed game never leaves the folder
// locked. The browser build takes no lock: a tab's store is its own copy of
// the database, read at start and written back whole, and the page has no
// lock that outlives a tab the way flock outlives nothing.

#include <filesystem>
#include <string>
#include <string_view>

namespace veldar {

class DataFolderLock {
public:
    static constexpr std::string_view FILE_NAME = "veldar.lock";

    enum class State {
        held,               // this process is the folder's one writer
        taken_by_another,   // another process holds it: write nothing
        unavailable,        // no lock can be had (no folder, a read-only one): play on
    };

    // Creates the folder (for its owner alone) and the lock file when missing,
    // and tries the lock once, without waiting. An empty dir holds nothing.
    explicit DataFolderLock(const std::filesystem::path& dir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    bool taken_by_another() const { return state_ == State::taken_by_another; }
    // Why the lock is unavailable, for a line on stderr; empty otherwise.
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    State state_ = State::unavailable;
    std::string problem_;
};

}  // namespace veldar
