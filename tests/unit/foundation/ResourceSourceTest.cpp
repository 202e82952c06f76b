/*
 * Checks how packaged files are found and read, on real folders built for each test. SetUp makes a
 * small assets tree with one file inside and one just outside it, and TearDown removes the lot.
 * The tests then cover reading by "assets/" path, refusing paths that lead out, and finding the
 * packaged root from an executable's location.
 */
#include "foundation/ResourceSource.h"

#include <gtest/gtest.h>

#include <fstream>

namespace veldar {
namespace {

class DirectorySourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seed and test name both go into the folder name, so tests of this suite running side by
        // side do not share a tree.
        root_ = std::filesystem::temp_directory_path() /
                ("veldar_ds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "assets" / "data");
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(root_ / "assets" / "data" / "x.json") << "{\"a\": 1}";
        std::ofstream(root_ / "secret.txt") << "outside";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(DirectorySourceTest, ReadsFilesUnderTheAssetsPrefix) {
    DirectorySource src(root_ / "assets");
    ASSERT_TRUE(src.exists("assets/data/x.json"));
    EXPECT_EQ(src.read("assets/data/x.json").value_or(""), "{\"a\": 1}");
    EXPECT_FALSE(src.exists("assets/data/missing.json"));
    EXPECT_FALSE(src.read("assets/data/missing.json").has_value());
    EXPECT_FALSE(src.exists("assets/data"));  // a folder is not a file
}

TEST_F(DirectorySourceTest, RefusesPathsThatLeaveTheFolder) {
    DirectorySource src(root_ / "assets");
    // secret.txt and data/x.json do exist at the places these paths suggest, so a refusal comes
    // from the path's form and not from a missing file.
    for (const char* path : {"assets/../secret.txt", "assets/data/../../secret.txt", "secret.txt",
                             "data/x.json", "assets//etc/passwd", "assets/"}) {
        EXPECT_FALSE(src.read(path).has_value()) << path;
        EXPECT_FALSE(src.exists(path)) << path;
    }
}

// Where the packaged folders are found from the executable's own path: an
// installed prefix first, a build tree inside the source tree otherwise.
TEST_F(DirectorySourceTest, PackagedRootFollowsTheExecutable) {
    namespace fs = std::filesystem;
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "veldar" / "assets" / "data");
    const fs::path source = root_ / "source";
    fs::create_directories(source / "assets" / "data");
    fs::create_directories(source / "build" / "tools");
    // Has no share folder beside its bin, so the search climbs on to root_, which holds
    // assets/data from SetUp.
    fs::create_directories(root_ / "elsewhere" / "bin");
    const fs::path debian = root_ / "debian" / "usr";
    fs::create_directories(debian / "games");
    fs::create_directories(debian / "bin");
    fs::create_directories(debian / "share" / "games" / "veldar" / "assets" / "data");
    // A prefix whose share folder lacks the data is not an install of the game.
    fs::create_directories(source / "build" / "bin");
    // Left without a data folder on purpose of the rule above: source/build/bin/veldar must
    // resolve to source, not to build/share/veldar.
    fs::create_directories(source / "build" / "share" / "veldar" / "assets");

    const struct {
        fs::path executable;
        fs::path root;
    } cases[] = {
        {prefix / "bin" / "veldar", prefix / "share" / "veldar"},
        {prefix / "bin" / "veldar-ota", prefix / "share" / "veldar"},
        {source / "build" / "veldar", source},
        {source / "build" / "tools" / "veldar-rules", source},
        {source / "build" / "bin" / "veldar", source},
        {root_ / "elsewhere" / "bin" / "veldar", root_},
        {debian / "games" / "veldar", debian / "share" / "games" / "veldar"},
        {debian / "bin" / "veldar-rules", debian / "share" / "games" / "veldar"},
    };
    for (const auto& c : cases) EXPECT_EQ(packaged_root_for(c.executable), c.root) << c.executable;
    // With no matching folder at any level the answer is an empty path.
    EXPECT_TRUE(packaged_root_for("/veldar_no_such_dir/bin/veldar").empty());
}

}  // namespace
}  // namespace veldar
