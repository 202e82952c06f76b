/*
 * Checks how RunStore keeps one run.json in a folder: whole-file writes, reads that tell a missing
 * file from an unusable one, removal, and moving a damaged run aside. The same store is used
 * writing at once and through a BackgroundWriter, where results count only after wait_for_writes.
 * Failures are provoked with real files in the way, and the messages are read from captured
 * standard error.
 */
#include "profile/RunStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "profile/SaveManager.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

class RunFileStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("veldar_runstore_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before they are compared
        // with a list.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

template <typename F>
std::string captured_stderr(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

TEST_F(RunFileStore, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile) {
    RunStore store(dir);
    std::string problem;
    EXPECT_FALSE(store.read(problem));
    EXPECT_TRUE(problem.empty()) << "no file is no problem";
    ASSERT_TRUE(store.write("{\"a\": 1}"));
    ASSERT_TRUE(store.write("{\"b\": 2}"));
    // The empty fallback turns a missing result into a failed comparison instead of an exception.
    EXPECT_EQ(store.read(problem).value_or(""), "{\"b\": 2}");
    EXPECT_EQ(names(), std::vector<std::string>{"run.json"});
    store.remove();
    EXPECT_TRUE(names().empty());
}

// Handed to a writer, the writes and removals reach the disk in the order
// they came, the newest winning.
TEST_F(RunFileStore, WritesAndRemovalsInTheBackgroundKeepTheirOrder) {
    // Declared before the store, so it is destroyed after it and the store's pointer stays valid
    // throughout.
    BackgroundWriter writer;
    RunStore store(dir);
    store.write_in_background(&writer);
    ASSERT_TRUE(store.write("{\"a\": 1}"));
    store.remove();
    ASSERT_TRUE(store.write("{\"b\": 2}"));
    // Reading earlier would race with the writer, which may not have reached the last write yet.
    store.wait_for_writes();
    std::string problem;
    EXPECT_EQ(store.read(problem).value_or(""), "{\"b\": 2}");
    store.write("{\"c\": 3}");
    store.remove();
    store.wait_for_writes();
    EXPECT_TRUE(names().empty());
}

TEST_F(RunFileStore, AFailedBackgroundWriteIsSaidOnceByTheRunsOwnStore) {
    const auto blocked = dir / "blocked";
    // A plain file stands where the store expects its folder, so no run.json can be made under it.
    std::ofstream(blocked) << "x";
    int heard = 0;
    BackgroundWriter writer([&](const fs::path&, int) { ++heard; });
    RunStore bad(blocked);
    bad.write_in_background(&writer);
    const std::string err = captured_stderr([&] {
        // True here means the text was accepted by the writer; the failure comes later, which is
        // why the wait belongs inside the capture.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(bad.write("{}")) << "handed over";
        bad.wait_for_writes();
    });
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("RunStore: "), std::string::npos);
    EXPECT_EQ(heard, 0) << "the run's store says it, not the profile's writer";
}

TEST_F(RunFileStore, TemporaryFilesOfKilledWritesAreRemovedOnTheNextRead) {
    std::ofstream(dir / "run.json.4242-0.tmp") << "{\"half";
    std::ofstream(dir / "run.json") << "{}";
    // The profile shares this folder, and the run's tidying up must leave it alone.
    std::ofstream(dir / SaveManager::SAVE_FILE_NAME) << "{}";
    RunStore store(dir);
    std::string problem;
    EXPECT_EQ(store.read(problem).value_or(""), "{}");
    EXPECT_EQ(names(), (std::vector<std::string>{"run.json", std::string(SaveManager::SAVE_FILE_NAME)}));
}

TEST_F(RunFileStore, AFailedWriteIsSaidOnceOnStandardError) {
    // The data folder is blocked by a plain file.
    const auto blocked = dir / "blocked";
    std::ofstream(blocked) << "x";
    RunStore bad(blocked);
    const std::string err = captured_stderr([&] {
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(bad.write("{}"));
    });
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("RunStore: "), std::string::npos);
    // Failed attempts count too: three calls, three writes, though one message.
    EXPECT_EQ(bad.write_count(), 3u);
}

TEST_F(RunFileStore, ADamagedRunIsMovedToADatedBackupBesideIt) {
    std::ofstream(dir / "run.json") << "{\"broken";
    RunStore store(dir);
    std::optional<fs::path> first, second;
    const std::string err = captured_stderr([&] {
        first = store.set_aside("it is not valid JSON");
        // The first call moved run.json away, so a new damaged one is needed for the second
        // backup.
        std::ofstream(dir / "run.json") << "[]";
        second = store.set_aside("it is not an object");
    });
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second) << "a second backup in the same second gets its own name";
    EXPECT_EQ(first->parent_path(), dir);
    EXPECT_TRUE(first->filename().string().starts_with("run.damaged-"));
    EXPECT_EQ(read(*first), "{\"broken");
    EXPECT_EQ(read(*second), "[]");
    EXPECT_FALSE(fs::exists(dir / "run.json"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_NE(err.find("it is not valid JSON"), std::string::npos);
}

TEST_F(RunFileStore, OnlyARegularFileIsRead) {
    // A folder of that name is reported as a problem, unlike a missing file, which leaves the text
    // empty.
    fs::create_directories(dir / "run.json");
    RunStore store(dir);
    std::string problem;
    EXPECT_FALSE(store.read(problem));
    EXPECT_FALSE(problem.empty());
}

// With no folder given, every operation refuses and returns an empty or false result.
TEST(RunFileStoreWithoutFolder, KeepsNothing) {
    RunStore store;
    std::string problem;
    EXPECT_FALSE(store.write("{}"));
    EXPECT_FALSE(store.read(problem));
    EXPECT_FALSE(store.set_aside("x"));
}

}  // namespace
}  // namespace veldar
