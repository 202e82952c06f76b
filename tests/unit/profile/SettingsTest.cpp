// The settings file: each value checked on its own, unknown keys kept, the
// file written whole or not at all, only regular files of a sane size read,
// and a file of older builds moved from the data directory once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "profile/Settings.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// Each test works in its own folder under the system's temp directory, named after the process id
// and the test, so runs side by side do not touch each other's files. TearDown removes the whole
// tree.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("veldar_settings_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a tree left by a run that died before TearDown is
        // cleared first.
        fs::remove_all(root_);
        config_ = root_ / "config" / "veldar";
        data_ = root_ / "data";
        file_ = config_ / SETTINGS_FILE_NAME;
        // Only the data folder is made. The config folder stays absent, because the tests of a
        // missing file and of the first save depend on that.
        fs::create_directories(data_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // With exceptions turned off, broken or missing text yields a discarded value instead of a
    // throw, so check is_object() before looking up keys in a doubtful file.
    static nlohmann::json read_json(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in, nullptr, false);
    }
    fs::path root_;
    fs::path config_, data_, file_;
};

TEST_F(SettingsTest, EachValueIsCheckedOnItsOwn) {
    const Settings defaults;
    const struct {
        const char* name;
        const char* text;
        // Filled by position, in the order of the keys in the "every key" row; members left out
        // keep their defaults. {100, 20} therefore means music at its default and effects at 20.
        Settings expected;
        bool warns;
    } cases[] = {
        {"no keys", "{}", defaults, false},
        {"every key",
         R"({"music_volume": 35, "effects_volume": 0, "reduced_motion": true, "high_contrast": true,
             "large_text": true, "fullscreen": true, "auto_update_check": false,
             "update_server": "https://patches.example.org:8443/v/"})",
         {35, 0, true, true, true, true, false, "https://patches.example.org:8443/v/"},
         false},
        {"a whole float", R"({"music_volume": 80.0})", {80}, false},
        {"a fraction", R"({"music_volume": 80.5, "effects_volume": 20})", {100, 20}, true},
        {"above the top", R"({"music_volume": 101})", defaults, true},
        {"below zero", R"({"effects_volume": -1})", defaults, true},
        {"a huge number", R"({"effects_volume": 1e300})", defaults, true},
        {"a string volume", R"({"music_volume": "80"})", defaults, true},
        {"a number as a switch", R"({"reduced_motion": 1, "large_text": true})", {100, 100, false, false, true}, true},
        {"null switch", R"({"auto_update_check": null})", defaults, true},
        {"plain http server", R"({"update_server": "http://patches.example.org"})", defaults, true},
        {"no host", R"({"update_server": "https://"})", defaults, true},
        {"port without host", R"({"update_server": "https://:8443"})", defaults, true},
        {"credentials", R"({"update_server": "https://user:pw@patches.example.org"})", defaults, true},
        {"blank inside", R"({"update_server": "https://patches.example.org /x"})", defaults, true},
        {"query", R"({"update_server": "https://patches.example.org?x=1"})", defaults, true},
        {"server not a string", R"({"update_server": 42})", defaults, true},
        {"an array", R"(["https://patches.example.org"])", defaults, true},
        {"broken text", R"({"music_volume": 3)", defaults, true},
        {"empty file", "", defaults, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(file_, c.text);
        SettingsStore store(config_);
        EXPECT_EQ(store.load(), c.expected);
        EXPECT_EQ(!store.warnings().empty(), c.warns);
    }
}

TEST_F(SettingsTest, MissingFileGivesTheDefaultsQuietlyAndWritesNothing) {
    // Both folders are given and neither holds a settings file, so this also covers the search for
    // an old file coming up empty.
    SettingsStore store(config_, data_);
    EXPECT_EQ(store.load(), Settings{});
    EXPECT_TRUE(store.warnings().empty());
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(store.settings().auto_update_check);
}

TEST_F(SettingsTest, SavingKeepsUnknownKeysAndReplacesTheFileWhole) {
    // Two keys the store does not know, one of them nested, and one known key of the wrong type:
    // the first two must survive the save, the last must not.
    write(file_, R"({"music_volume": 40, "volume_boost": 3, "future": {"mode": "x"}, "fullscreen": "yes"})");
    SettingsStore store(config_);
    Settings s = store.load();
    EXPECT_EQ(s.music_volume, 40);
    EXPECT_FALSE(s.fullscreen);  // the bad value fell back
    s.effects_volume = 55;
    s.reduced_motion = true;
    ASSERT_TRUE(store.save(s));

    const nlohmann::json j = read_json(file_);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["volume_boost"], 3);
    EXPECT_EQ(j["future"]["mode"], "x");
    EXPECT_EQ(j["music_volume"], 40);
    EXPECT_EQ(j["effects_volume"], 55);
    EXPECT_EQ(j["reduced_motion"], true);
    EXPECT_EQ(j["fullscreen"], false);  // the bad value is replaced by the one in use
    EXPECT_FALSE(j.contains("update_server"));
    EXPECT_FALSE(fs::exists(config_ / "settings.json.tmp"));

    // Read back by a second store, so the comparison covers the text on disk and not the values
    // the first store holds in memory.
    SettingsStore again(config_);
    EXPECT_EQ(again.load(), s);
}

TEST_F(SettingsTest, TheConfigFolderIsMadeOnTheFirstSaveForItsOwnerOnly) {
    SettingsStore store(config_);
    store.load();
    Settings s;
    s.music_volume = 10;
    ASSERT_TRUE(store.save(s));
    struct stat st {};
    ASSERT_EQ(::stat(config_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No folder to write to: the settings still hold in memory, and say so.
    std::ofstream(root_ / "a_file") << "x";
    // A path that runs through a regular file cannot be created even by root, whereas a folder
    // without write permission would not stop a test run as root.
    SettingsStore nowhere(root_ / "a_file" / "veldar");
    nowhere.load();
    EXPECT_FALSE(nowhere.save(s));
    EXPECT_EQ(nowhere.settings().music_volume, 10);
}

TEST_F(SettingsTest, AFileOfOlderBuildsIsMovedOnceFromTheDataFolder) {
    // The unknown key x shows that the move carries over the whole file, not just the known
    // settings.
    write(data_ / SETTINGS_FILE_NAME, R"({"update_server": "https://patches.example.org", "music_volume": 70, "x": 1})");
    SettingsStore store(config_, data_);
    EXPECT_EQ(store.load().update_server, "https://patches.example.org");
    EXPECT_EQ(store.settings().music_volume, 70);
    EXPECT_FALSE(fs::exists(data_ / SETTINGS_FILE_NAME));
    ASSERT_TRUE(fs::exists(file_));
    EXPECT_EQ(read_json(file_)["x"], 1);

    // Once the new file exists an old one is never read again.
    write(data_ / SETTINGS_FILE_NAME, R"({"music_volume": 5})");
    // Both files exist now: 70 from the new one wins over 5, and the old one is neither read nor
    // deleted.
    SettingsStore later(config_, data_);
    EXPECT_EQ(later.load().music_volume, 70);
    EXPECT_TRUE(fs::exists(data_ / SETTINGS_FILE_NAME));
}

TEST_F(SettingsTest, OnlyARegularFileWithinTheCapIsRead) {
    fs::create_directories(config_);
    // Opening the FIFO for a plain read would block forever, and /dev/zero has no end while
    // reporting a size of 0, so a size check alone does not stop it. The large file is valid JSON
    // whose padding alone fills the cap; music at 10 would show that it had been read.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO with no writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"too large", [](const fs::path& p) {
             std::ofstream out(p);
             out << R"({"music_volume": 10, "pad": ")" << std::string(MAX_SETTINGS_BYTES, 'x') << "\"}";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also handles the folder case, and it deletes a link itself, not the target.
        fs::remove_all(file_);
        // An ASSERT inside a maker returns only from that lambda, so the loop goes on after a
        // failed mkfifo.
        c.make(file_);
        SettingsStore store(config_, data_);
        EXPECT_EQ(store.load(), Settings{});
        EXPECT_FALSE(store.warnings().empty());
        // A bad file in the new place does not send the store to the old one.
        EXPECT_FALSE(fs::exists(data_ / SETTINGS_FILE_NAME));
    }
    // A link to a good file is followed.
    fs::remove_all(file_);
    write(root_ / "elsewhere.json", R"({"effects_volume": 12})");
    fs::create_symlink(root_ / "elsewhere.json", file_);
    SettingsStore store(config_);
    EXPECT_EQ(store.load().effects_volume, 12);
}

}  // namespace
}  // namespace veldar
