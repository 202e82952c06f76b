#pragma once
// What the harnesses share: silencing the code's own stderr lines (a fuzzer
// feeds millions of bad inputs, and each would print), a scratch folder on
// a memory file system, and the source tree's assets.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldar::fuzz {

// Standard error goes to /dev/null while this lives. A sanitizer report
// still reaches its log file (the fuzz script sets log_path).
class QuietStderr {
public:
    QuietStderr() {
        static const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_ = ::dup(2);
        ::dup2(null_fd, 2);
    }
    ~QuietStderr() {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// A folder of this process's own under /dev/shm (or the temp folder).
inline std::filesystem::path scratch_dir(std::string_view name) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    auto dir = base / ("veldar_fuzz_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir, ec);
    return dir;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace veldar::fuzz
