#pragma once
// Writes files on a worker thread, so a frame never waits for a disk. Jobs
// run one at a time in the order they came, so files that must agree (the
// profile and the saved run) reach the disk in the order they were handed
// in. A job for the same path as the last one waiting replaces it (the
// newest bytes win, and a burst of saves costs one write); it never jumps
// ahead of a job for another file. `wait` returns once everything handed in
// so far is on disk; the destructor waits too. A build without threads
// writes at once.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace veldar {

class BackgroundWriter {
public:
    // Writes `bytes` to `path` the way the caller's file wants (a temporary
    // file, fsync, rename); returns 0 or the errno that stopped it.
    using WriteFunction = std::function<int(const std::filesystem::path& path, const std::string& bytes)>;
    // Hears a path's first failure (from the worker thread); later failures
    // of the same path stay quiet until one of its writes succeeds again.
    using FailureReport = std::function<void(const std::filesystem::path& path, int error_code)>;

    explicit BackgroundWriter(FailureReport report = {});
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void submit(std::filesystem::path path, std::string bytes, WriteFunction write);
    // Blocks until every job submitted before the call has run.
    void wait();

    // Writes done and jobs replaced before they ran (tools and tests).
    std::uint64_t writes_done() const;
    std::uint64_t writes_replaced() const;

private:
    struct Job {
        std::filesystem::path path;
        std::string bytes;
        WriteFunction write;
    };
    void run_job(Job& job);
    void worker();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    bool busy_ = false, stopping_ = false;
    std::uint64_t done_ = 0, replaced_ = 0;
    std::set<std::filesystem::path> failing_;  // paths whose failure was reported
    FailureReport report_;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    std::thread thread_;
#endif
};

}  // namespace veldar
