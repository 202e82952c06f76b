#include "profile/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldar::stored {

namespace {

constexpr std::string_view TEMP_INFIX = ".tmp";

std::filesystem::path unique_temp_path(const std::filesystem::path& target) {
    static std::atomic<unsigned> next{0};
    auto temp = target;
    temp += std::string(TEMP_INFIX) + "." + std::to_string(::getpid()) + "." + std::to_string(next++);
    return temp;
}

// A leftover of a killed writer: the old shared name, or one whose process is
// gone.
bool is_stale_temp(const std::string& name, const std::string& target_name) {
    const std::string prefix = target_name + std::string(TEMP_INFIX);
    if (name.rfind(prefix, 0) != 0) return false;
    if (name.size() == prefix.size()) return true;
    if (name[prefix.size()] != '.') return false;
    const std::string rest = name.substr(prefix.size() + 1);
    const std::string pid_text = rest.substr(0, rest.find('.'));
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos || pid_text.size() > 9)
        return true;
#ifdef __EMSCRIPTEN__
    return true;  // one tab, one process: every leftover is stale
#else
    const auto pid = static_cast<pid_t>(std::stol(pid_text));
    if (pid == ::getpid()) return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
#endif
}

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

// The file as it is on disk now, at most `limit` bytes; false when it cannot
// be read or holds more.
bool read_back(int fd, std::string& out, std::size_t limit) {
    out.clear();
    char buffer[16384];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (out.size() + static_cast<std::size_t>(n) > limit) return false;
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// Makes the rename itself durable; best effort.
void sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

int write_file_atomically(const std::filesystem::path& target, const std::string& text) {
    const auto temp = unique_temp_path(target);
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    // The name is this process's and this write's: one already there was
    // left by an earlier process that had the same id.
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno ? errno : EIO;
    int error_code = 0;
    if (!write_all(fd, text) || ::fsync(fd) != 0) error_code = errno ? errno : EIO;
    // What is on the disk is what will replace the file: anything short of
    // the whole text (a file system that lost part of it) is not renamed.
    std::string back;
    if (error_code == 0 && (!read_back(fd, back, text.size()) || back != text)) error_code = EIO;
    if (::close(fd) != 0 && error_code == 0) error_code = errno ? errno : EIO;
    if (error_code == 0 && std::rename(temp.c_str(), target.c_str()) != 0) error_code = errno ? errno : EIO;
    if (error_code != 0) {
        ::unlink(temp.c_str());
        return error_code;
    }
    sync_directory(target.parent_path());
    return 0;
}

void remove_stale_temp_files(const std::filesystem::path& target) {
    std::error_code ec;
    const std::string target_name = target.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        struct stat st {};
        if (is_stale_temp(entry.path().filename().string(), target_name) && ::lstat(entry.path().c_str(), &st) == 0 &&
            !S_ISDIR(st.st_mode))
            ::unlink(entry.path().c_str());
    }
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
