#include "foundation/BackgroundWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace veldar {
namespace {

// A write function that records what it was given, and can hold the worker
// inside a write until the test lets it go.
struct RecordingDisk {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> written;  // "path=bytes", in order
    bool hold = false, holding = false;
    std::vector<int> results;  // what each write returns in turn (0 once used up)

    BackgroundWriter::WriteFunction function() {
        return [this](const std::filesystem::path& path, const std::string& bytes) {
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !hold; });
            holding = false;
            written.push_back(path.string() + "=" + bytes);
            if (results.empty()) return 0;
            const int r = results.front();
            results.erase(results.begin());
            return r;
        };
    }
    void wait_until_held() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return holding; });
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
};

TEST(BackgroundWriter, RunsJobsInOrderAndANewerJobReplacesOneStillWaiting) {
    RecordingDisk disk;
    disk.hold = true;
    BackgroundWriter writer;
    writer.submit("a", "1", disk.function());
    disk.wait_until_held();  // "a=1" is being written: the next ones wait behind it
    writer.submit("b", "1", disk.function());
    writer.submit("a", "2", disk.function());
    writer.submit("a", "3", disk.function());
    writer.submit("c", "1", disk.function());
    disk.release();
    writer.wait();
    EXPECT_EQ(disk.written, (std::vector<std::string>{"a=1", "b=1", "a=3", "c=1"}));
    EXPECT_EQ(writer.writes_done(), 4u);
    EXPECT_EQ(writer.writes_replaced(), 1u);
}

// Two files that must agree (a profile and the run that copies it): a newer
// job never overtakes one of the other file that was handed in before it.
TEST(BackgroundWriter, ANewerJobNeverOvertakesAnotherFilesJob) {
    RecordingDisk disk;
    disk.hold = true;
    BackgroundWriter writer;
    writer.submit("profile", "1", disk.function());
    disk.wait_until_held();
    writer.submit("run", "1", disk.function());
    writer.submit("profile", "2", disk.function());
    writer.submit("profile", "2b", disk.function());
    writer.submit("run", "2", disk.function());
    disk.release();
    writer.wait();
    EXPECT_EQ(disk.written, (std::vector<std::string>{"profile=1", "run=1", "profile=2b", "run=2"}));
    EXPECT_EQ(writer.writes_replaced(), 1u);
}

TEST(BackgroundWriter, SaysAPathsFailureOnceUntilAWriteOfItSucceeds) {
    RecordingDisk disk;
    disk.results = {EACCES, EACCES, 0, ENOSPC};
    std::vector<std::string> heard;
    BackgroundWriter writer([&](const std::filesystem::path& path, int error_code) {
        heard.push_back(path.string() + ":" + std::to_string(error_code));
    });
    for (const char* bytes : {"1", "2", "3", "4"}) {
        writer.submit("p", bytes, disk.function());
        writer.wait();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"p:" + std::to_string(EACCES), "p:" + std::to_string(ENOSPC)}));
}

TEST(BackgroundWriter, ItsEndWaitsForTheWritesStillQueued) {
    RecordingDisk disk;
    disk.hold = true;
    {
        BackgroundWriter writer;
        writer.submit("a", "1", disk.function());
        disk.wait_until_held();
        writer.submit("b", "1", disk.function());
        disk.release();
    }
    EXPECT_EQ(disk.written, (std::vector<std::string>{"a=1", "b=1"}));
}

}  // namespace
}  // namespace veldar
