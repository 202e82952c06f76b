#include "profile/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldar::stored {

namespace {

bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; best effort.
void sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

int write_file_atomically(const std::filesystem::path& target, const std::filesystem::path& temp,
                          const std::string& text) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno ? errno : EIO;
    const bool written = write_all(fd, text) && ::fsync(fd) == 0;
    int error_code = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed) error_code = errno;
    if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
        if (error_code == 0) error_code = errno ? errno : EIO;
        ::unlink(temp.c_str());
        return error_code;
    }
    sync_directory(target.parent_path());
    return 0;
}

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifndef __EMSCRIPTEN__  // the browser's file system has no such flag
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the flag: check first, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d-%H%M%S", &tm);
    return out;
}

}  // namespace veldar::stored
