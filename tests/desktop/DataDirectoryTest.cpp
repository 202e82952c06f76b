// The per-user data and configuration directories, and the update server
// the game asks by its options and settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/DataDirectory.h"
#include "profile/SaveManager.h"
#include "app/GameOptions.h"
#include "profile/Settings.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts them back after.
class ScopedEnv {
public:
    void set(const char* name, const char* value) {
        // Only the first call for a name saves the old value. The tests set the same variable once
        // per case, and saving again would record an earlier case's value as the one to put back.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The value is copied into a string because a later setenv or unsetenv may invalidate
            // the pointer getenv returned.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // A null value removes the variable, while "" sets it to an empty string; the cases below
        // test the two separately.
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Runs on an early return from a failed ASSERT too, so one test's environment does not reach
    // the next.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    // By variable name; nullopt marks one that was not set and must be unset again, not set to "".
    std::map<std::string, std::optional<std::string>> saved_;
};

// Gives each test an empty folder of its own, so that none sees files another wrote.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("veldar_datadir_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    static unsigned mode_of(const fs::path& p) {
        struct stat st {};
        // Gives 0 when stat fails, so a missing path fails a comparison with 0700 instead of
        // passing unnoticed.
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    fs::path root_;
};

// The game and the tools that take no --data-dir must agree on the folder,
// or the rules console would read another profile than the game.
TEST_F(DataDirTest, FollowsXdgDataHomeAndAgreesWithTheProfileStore) {
    ScopedEnv env;
    // An unset, empty or relative XDG_DATA_HOME falls back to HOME; with neither variable set the
    // expected path is empty, not one relative to the working directory.
    const struct {
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/tmp/xdg-data", "/home/coach", "/tmp/xdg-data/veldar"},
        {nullptr, "/home/coach", "/home/coach/.local/share/veldar"},
        {"", "/home/coach", "/home/coach/.local/share/veldar"},
        {"relative/data", "/home/coach", "/home/coach/.local/share/veldar"},
        {nullptr, nullptr, fs::path()},
    };
    for (const auto& c : cases) {
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)"));
        EXPECT_EQ(user_data_dir(), c.expected);
        EXPECT_EQ(SaveManager::default_data_dir(), c.expected);
    }
}

TEST_F(DataDirTest, FirstRunCreatesItForTheOwnerOnly) {
    // Only root_ exists at this point, so the call has to create the four levels below it.
    const fs::path dir = root_ / "home" / ".local" / "share" / "veldar";
    std::string error;
    ASSERT_TRUE(prepare_data_dir(dir, error)) << error;
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(mode_of(dir), 0700u);

    // The profile written there afterwards lands in it.
    SaveManager profile(dir);
    // No save is asked for here: recording the reign must itself write the file checked next.
    profile.record_reign_start();
    EXPECT_TRUE(fs::is_regular_file(dir / SaveManager::SAVE_FILE_NAME));

    // A second start leaves the folder and its contents alone, even when the
    // player has opened it up on purpose.
    fs::permissions(dir, fs::perms(0750));
    ASSERT_TRUE(prepare_data_dir(dir, error)) << error;
    // Still 0750: resetting the mode to 0700 on each start would fail here.
    EXPECT_EQ(mode_of(dir), 0750u);
    EXPECT_TRUE(fs::is_regular_file(dir / SaveManager::SAVE_FILE_NAME));
}

TEST_F(DataDirTest, UnusablePlacesAreReportedNotThrown) {
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // cases run.
    std::ofstream(root_ / "a_file") << "x";
    const struct {
        const char* name;
        fs::path dir;
    } cases[] = {
        {"no home", fs::path()},
        {"a file in the way", root_ / "a_file"},
        {"a file as a parent", root_ / "a_file" / "veldar"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(prepare_data_dir(c.dir, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    if (::geteuid() != 0) {  // root writes anywhere
        fs::create_directories(root_ / "locked");
        // Without the write bit the folder can be entered and listed, but nothing can be created
        // in it.
        fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        std::string error;
        EXPECT_FALSE(prepare_data_dir(root_ / "locked" / "veldar", error));
        // The message has to name the path, so that the player can tell which folder is at fault.
        EXPECT_NE(error.find("locked"), std::string::npos) << error;
        // Gives write permission back so that TearDown can remove the folder whatever it holds.
        fs::permissions(root_ / "locked", fs::perms::owner_all);
    }
}

TEST_F(DataDirTest, SettingsFollowXdgConfigHome) {
    ScopedEnv env;
    const struct {
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/tmp/xdg-config", "/home/coach", "/tmp/xdg-config/veldar"},
        {nullptr, "/home/coach", "/home/coach/.config/veldar"},
        {"relative/config", "/home/coach", "/home/coach/.config/veldar"},
        {nullptr, nullptr, fs::path()},
    };
    for (const auto& c : cases) {
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)"));
        EXPECT_EQ(user_config_dir(), c.expected);
        // Default options name no folder, so the result must equal the environment's.
        EXPECT_EQ(resolve_config_dir(GameOptions{}), c.expected);
    }
    // The last case left both variables unset, so the folder expected below can come only from the
    // option.
    GameOptions given;
    std::vector<std::string> args{"--config-dir", "/srv/veldar-config", "--seed", "3"};
    std::string error;
    ASSERT_TRUE(take_game_options(args, given, error)) << error;
    EXPECT_EQ(resolve_config_dir(given), "/srv/veldar-config");
}

// The game's own start-up, through the options it is given.
TEST_F(DataDirTest, CommandLineBeatsTheSettingsFileWhichBeatsTheBuild) {
    GameOptions game;
    std::string error;
    // Each call starts from fresh options and a new store, so neither a server given earlier nor
    // settings already read carry over. The check inside is EXPECT because ASSERT cannot be used
    // in a lambda that returns a value.
    const auto server_for = [&](std::vector<std::string> args) {
        game = GameOptions{};
        EXPECT_TRUE(take_game_options(args, game, error)) << error;
        SettingsStore store(root_);
        return resolve_update_server(game, store.load());
    };
    // SetUp left the folder empty, so there is no settings file yet and the build's server is
    // used.
    EXPECT_EQ(server_for({}), default_update_server());

    std::ofstream(root_ / SETTINGS_FILE_NAME) << R"({"update_server": "https://patches.example.org"})";
    EXPECT_EQ(server_for({}), "https://patches.example.org");
    EXPECT_EQ(server_for({"--update-server", "https://127.0.0.1:8443"}), "https://127.0.0.1:8443");
    // Naming the build's own server on the command line still beats the file.
    EXPECT_EQ(server_for({"--update-server", default_update_server()}), default_update_server());

    std::ofstream(root_ / SETTINGS_FILE_NAME) << R"({"update_server": "http://patches.example.org"})";
    EXPECT_EQ(server_for({}), default_update_server());
}

TEST(GameArguments, AnArgumentHoldingAControlCharacterIsRefused) {
    std::string error;
    // A space and letters outside ASCII are plain: the UTF-8 bytes of "ğüş" are all 0x80 or above,
    // clear of the control range.
    const char* plain[] = {"veldar", "--seed", "3", "--data-dir", "/tmp/Oyun Verisi/ğüş"};
    EXPECT_TRUE(arguments_are_plain(5, plain, error)) << error;
    // A newline, 0x01, escape and 0x7f cover both the codes below the space and the lone one above
    // the printable ASCII characters.
    for (const char* bad : {"--data-dir\n--screenshot", "/tmp/x\x01", "\x1b[2J", "a\x7f"}) {
        const char* args[] = {"veldar", "--screenshot", bad};
        error.clear();
        EXPECT_FALSE(arguments_are_plain(3, args, error)) << bad;
        // Arguments count from the program name as 0, so the bad one, third in the array, is
        // reported as 2.
        EXPECT_NE(error.find("argument 2"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace veldar
