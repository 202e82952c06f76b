#include "foundation/ResourceSource.h"

#include <gtest/gtest.h>

#include <fstream>

namespace veldar {
namespace {

class DirectorySourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("veldar_ds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "assets" / "data");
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
    for (const char* path : {"assets/../secret.txt", "assets/data/../../secret.txt", "secret.txt",
                             "data/x.json", "assets//etc/passwd", "assets/"}) {
        EXPECT_FALSE(src.read(path).has_value()) << path;
        EXPECT_FALSE(src.exists(path)) << path;
    }
}

}  // namespace
}  // namespace veldar
