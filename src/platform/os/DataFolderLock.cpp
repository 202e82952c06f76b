/*
 * Makes the folder and its lock file, then tries flock and records the outcome in state_; a
 * failure on the way leaves it unavailable, with the reason in problem_.
 */
#include "platform/os/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veldar {

DataFolderLock::DataFolderLock(const std::filesystem::path& dir) {
#ifdef __EMSCRIPTEN__
    (void)dir;
    state_ = State::held;
#else
    if (dir.empty()) {
        problem_ = "no data folder";
        return;
    }
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        problem_ = dir.string() + " cannot be made (" + std::strerror(errno) + ")";
        return;
    }
    const auto file = dir / FILE_NAME;
    // O_CLOEXEC keeps executed programs from inheriting the lock, O_NOFOLLOW refuses a symbolic
    // link under this name, and O_NONBLOCK keeps the read-only open below from waiting on a FIFO.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // flock needs no write access, so an existing file that is read-only can still be locked.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ < 0) {
        problem_ = file.string() + " cannot be opened (" + std::strerror(errno) + ")";
        return;
    }
    int result;
    do result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::held;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::taken_by_another;
    } else {
        problem_ = file.string() + " cannot be locked (" + std::strerror(errno) + ")";
    }
#endif
}

DataFolderLock::~DataFolderLock() {
#ifndef __EMSCRIPTEN__
    // Closing the descriptor releases a held lock; the file stays.
    if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace veldar
