#include "foundation/BackgroundWriter.h"

#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace veldar {

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define VELDAR_WRITER_THREAD 1
#endif

BackgroundWriter::BackgroundWriter(FailureReport report) : report_(std::move(report)) {
#ifdef VELDAR_WRITER_THREAD
    thread_ = std::thread([this] { worker(); });
#endif
}

BackgroundWriter::~BackgroundWriter() {
#ifdef VELDAR_WRITER_THREAD
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
#endif
}

void BackgroundWriter::submit(std::filesystem::path path, std::string bytes, WriteFunction write) {
    Job job{std::move(path), std::move(bytes), std::move(write)};
#ifdef VELDAR_WRITER_THREAD
    {
        std::lock_guard lock(mutex_);
        // Only the last job may be replaced: an older one of the same path
        // has a job of another file behind it that must not be written first.
        if (!queue_.empty() && queue_.back().path == job.path) {
            queue_.back() = std::move(job);
            ++replaced_;
            return;
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
#else
    run_job(job);
#endif
}

void BackgroundWriter::wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::uint64_t BackgroundWriter::writes_done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

std::uint64_t BackgroundWriter::writes_replaced() const {
    std::lock_guard lock(mutex_);
    return replaced_;
}

void BackgroundWriter::run_job(Job& job) {
    const int error_code = job.write ? job.write(job.path, job.bytes) : 0;
    bool report = false;
    {
        std::lock_guard lock(mutex_);
        ++done_;
        if (error_code == 0) failing_.erase(job.path);
        else report = failing_.insert(job.path).second;
    }
    if (report && report_) report_(job.path, error_code);
}

void BackgroundWriter::worker() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Frames come first: a software rasteriser's threads share the cores
    // with this one, and a write can wait a moment for them.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        run_job(job);
        job = {};  // large bytes are freed off the caller's thread
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace veldar
