/*
 * Exercises SaveManager against real files: how it loads a profile key by key, what it does with
 * files it cannot use, and how it rewrites the whole profile after each recorded change. Most
 * tests write a file by hand, load it into a store, record something, then read the file or a
 * second store to see what reached the disk. Loading is a separate step after construction, and
 * background writes must be waited for before the file is looked at. The ProfileRecords tests at
 * the end look at the counting rules and the default folder.
 */
#include "profile/SaveManager.h"

#include <atomic>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "../../AsUnprivilegedUser.h"
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veldar {
namespace {

namespace fs = std::filesystem;

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("veldar_profile_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise bring old files
        // into the test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path file() const { return dir / SaveManager::SAVE_FILE_NAME; }
    void write(const std::string& text) const {
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Goes through the disk every time, so calling it after a write shows what was really stored,
    // not what another store still holds in memory.
    SaveManager loaded() const {
        SaveManager store(dir);
        store.load_save();
        return store;
    }

    fs::path dir;
};

// The lines printed on standard error while f ran.
template <typename F>
std::vector<std::string> stderr_lines(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    std::istringstream text(::testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    // A last line without a newline still counts, and no output at all gives an empty list, so the
    // size can be compared with the number of messages.
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

TEST_F(ProfileFile, UnreadableContentKeepsEveryDefault) {
    // An array, a cut-off object, an empty file, a number and a string: three of them are valid
    // JSON, but a profile has to be an object.
    for (const std::string text : {"[1, 2, 3]", "{\"reign_count\": 3", "", "42", "\"text\""}) {
        write(text);
        const auto store = loaded();
        const auto& d = store.data();
        EXPECT_EQ(d.reign_count, 0) << text;
        EXPECT_TRUE(d.sfx_enabled) << text;
        EXPECT_EQ(d.last_tactic_id, "high_press") << text;
        // Left alone until the next write replaces it.
        EXPECT_EQ(read(file()), text);
    }
}

TEST_F(ProfileFile, MissingFileKeepsDefaultsAndFirstWriteStoresAllKeys) {
    auto store = loaded();
    // Loading alone creates nothing; the file appears with the first recorded change.
    EXPECT_FALSE(fs::exists(file()));
    store.save_manager_prefs("Kaan", "Yücel", "youth");
    const auto text = read(file());
    const auto j = nlohmann::json::parse(text);
    ASSERT_TRUE(j.is_object());
    // The number of keys the game writes itself. A new profile field changes it here and in the
    // tests below that count 19, or 21 with two foreign keys.
    EXPECT_EQ(j.size(), 19u);
    EXPECT_EQ(j["last_manager_first"], "Kaan");
    EXPECT_EQ(j["last_tactic_id"], "youth");
    EXPECT_EQ(j["unlocked_endings"], nlohmann::json::array());
    // One tab per level.
    EXPECT_NE(text.find("\n\t\"reign_count\": 0"), std::string::npos);
}

TEST_F(ProfileFile, PartialObjectOverlaysDefaultsAndNextWriteCompletesIt) {
    write(R"({"reign_count": 3})");
    auto store = loaded();
    EXPECT_EQ(store.data().reign_count, 3);
    EXPECT_EQ(store.data().total_wins, 0);
    // Raises the loaded 3 to 4 and writes the other 18 keys from their defaults.
    store.record_reign_start();
    const auto j = nlohmann::json::parse(read(file()));
    EXPECT_EQ(j.size(), 19u);
    EXPECT_EQ(j["reign_count"], 4);
}

TEST_F(ProfileFile, KeysANewerBuildWroteSurviveTheRewrite) {
    write(R"({"reign_count": 3, "season_pass": {"tier": 2, "ids": ["a", "b"]}, "zz_note": "x"})");
    auto store = loaded();
    store.record_reign_start();
    // The ordered type keeps the keys as they stand in the file. Plain nlohmann::json sorts them
    // by name, and the checks on first and last key would then say nothing about the file.
    const auto j = nlohmann::ordered_json::parse(read(file()));
    // The 19 own keys plus season_pass and zz_note.
    EXPECT_EQ(j.size(), 21u);
    EXPECT_EQ(j["reign_count"], 4);
    EXPECT_EQ(j["season_pass"], nlohmann::ordered_json::parse(R"({"tier": 2, "ids": ["a", "b"]})"));
    EXPECT_EQ(j["zz_note"], "x");
    // The game's own keys come first, in table order; the newer ones after.
    EXPECT_EQ(j.begin().key(), "reign_count");
    EXPECT_EQ(std::prev(j.end()).key(), "zz_note");
}

// The text of keys a newer build wrote is made once and set after the
// game's own: the file is exactly what dumping the whole profile gives,
// nested values, empty ones and escapes included.
TEST_F(ProfileFile, KeysANewerBuildWroteAreWrittenExactlyAsTheWholeProfileDumps) {
    // Foreign keys stand on both sides of a known one, and a_flag would sort before it, so neither
    // file order nor alphabet gives the expected layout by chance.
    write(R"({"zz_history": [{"week": 1, "note": "ka\"yıt\nsatır", "v": [1, [2, {}], []]}, {}], "reign_count": 2,)"
          R"( "a_flag": true, "zz_empty": {}, "zz_çizgi": "x"})");
    auto store = loaded();
    // Two writes, because the second one works with the foreign keys' text already made and must
    // give the same bytes.
    for (int i = 0; i < 2; ++i) store.record_card_played("c");
    // Parsed in file order, since the dump compared below must match byte for byte, order of keys
    // included.
    const auto j = nlohmann::ordered_json::parse(read(file()));
    // As the store wrote the whole profile before: non-ASCII escaped.
    EXPECT_EQ(read(file()), profile_to_json(profile_from_json(j)).dump(1, '\t', true, nlohmann::json::error_handler_t::replace) + "\n");
    EXPECT_EQ(j["zz_history"][0]["note"], "ka\"yıt\nsatır");
    EXPECT_EQ(j["zz_history"][0]["v"], nlohmann::ordered_json::parse("[1, [2, {}], []]"));
    EXPECT_EQ(j["zz_çizgi"], "x");
    EXPECT_EQ(j["total_cards_played"], 2);
}

// A newer build's keys of megabytes (the file as it would write them stays
// under the read limit) are carried by every write, in the background as at
// once, and the file reads back the same.
TEST_F(ProfileFile, ALargeProfileOfANewerBuildIsCarriedWholeByEveryWrite) {
    nlohmann::ordered_json history = nlohmann::ordered_json::array();
    for (int i = 0; i < 30000; ++i)
        history.push_back({{"week", i}, {"note", "kayıt " + std::to_string(i) + " / ayrıntı"}, {"v", {1, 2, 3}}});
    nlohmann::ordered_json stored = {{"reign_count", 1}, {"zz_history", history}, {"zz_last", "son"}};
    // Stored compact here; the store writes it indented, so the file grows on the first write and
    // still has to stay under the limit.
    write(stored.dump());
    const auto sync_dir = dir / "at_once";
    fs::create_directories(sync_dir);
    fs::copy_file(file(), sync_dir / SaveManager::SAVE_FILE_NAME);
    // A twin that starts from the same bytes and writes at once. It gives the background store
    // something to be compared with.
    SaveManager at_once(sync_dir);
    at_once.load_save();

    BackgroundWriter writer;
    auto store = loaded();
    store.write_in_background(&writer);
    for (SaveManager* s : {&store, &at_once})
        for (int i = 0; i < 5; ++i) s->record_card_played("c");
    // The twin needs no wait, as its writes are finished when each call returns.
    store.wait_for_writes();
    const std::string text = read(file());
    EXPECT_EQ(text, read(sync_dir / SaveManager::SAVE_FILE_NAME));
    EXPECT_GT(text.size(), 3'000'000u);
    EXPECT_LE(text.size(), SaveManager::MAX_FILE_BYTES);
    const auto j = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(j["zz_history"], history);
    EXPECT_EQ(j["zz_last"], "son");
    EXPECT_EQ(j["total_cards_played"], 5);
    EXPECT_EQ(text, profile_to_json(profile_from_json(j)).dump(1, '\t', true, nlohmann::json::error_handler_t::replace) + "\n");
    // A file over the read limit would switch saving off, so this shows the written one is
    // accepted again.
    EXPECT_TRUE(loaded().is_saving());
}

TEST_F(ProfileFile, WrongTypesFallBackPerKeyAndCountsAreCutTowardZero) {
    write(R"({
        "reign_count": "many", "best_weeks": 3.0, "best_seasons": 7.9, "best_points": -2.5,
        "total_wins": {"a": 1}, "total_draws": 5,
        "unlocked_endings": "fans_low", "unlocked_trophies": ["sezon_1", 4, "sezon_1", "ilk_galibiyet"],
        "discovered_characters": null,
        "sfx_enabled": "no", "music_enabled": false,
        "last_manager_first": 12, "last_manager_last": "Soylu", "last_tactic_id": ["counter"]
    })");
    const auto store = loaded();
    const auto& d = store.data();
    EXPECT_EQ(d.reign_count, 0);
    EXPECT_EQ(d.best_weeks, 3);
    // Cut, not rounded: 7.9 gives 7. Below, -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(d.best_seasons, 7);
    EXPECT_EQ(d.best_points, -2);
    EXPECT_EQ(d.total_wins, 0);
    EXPECT_EQ(d.total_draws, 5);
    // A bare string is not taken as a list of one item.
    EXPECT_TRUE(d.unlocked_endings.empty());
    // The number 4 is skipped and the second sezon_1 dropped, while the remaining items keep their
    // order.
    EXPECT_EQ(d.unlocked_trophies, (std::vector<std::string>{"sezon_1", "ilk_galibiyet"}));
    EXPECT_TRUE(d.discovered_characters.empty());
    // The text "no" is not read as false; the wrong type falls back to the default, which is true.
    EXPECT_TRUE(d.sfx_enabled);
    EXPECT_FALSE(d.music_enabled);
    EXPECT_EQ(d.last_manager_first, "");
    EXPECT_EQ(d.last_manager_last, "Soylu");
    EXPECT_EQ(d.last_tactic_id, "high_press");
}

TEST_F(ProfileFile, HalfWrittenTemporaryFileNeverCostsTheStoredProfile) {
    {
        SaveManager store(dir);
        store.record_reign_start();
        store.record_cup_won();
    }
    const auto good = read(file());
    // A crash in the middle of the next write leaves a cut-off temporary file.
    auto temp = file();
    temp += ".tmp";
    // Half of a valid profile under the temporary name: loading must neither take it for the
    // profile nor let it spoil the real one.
    std::ofstream(temp, std::ios::binary) << good.substr(0, good.size() / 2);

    auto store = loaded();
    EXPECT_EQ(store.data().reign_count, 1);
    EXPECT_EQ(store.data().total_cups_won, 1);
    EXPECT_EQ(read(file()), good);

    // The new write starts from the loaded counts, so the earlier reign has to be there beside the
    // new league win.
    store.record_league_won();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(loaded().data().total_leagues_won, 1);
    EXPECT_EQ(loaded().data().reign_count, 1);
}

TEST_F(ProfileFile, CountsAtTheTopOfTheRangeStayThere) {
    // The largest signed 64-bit value, the largest unsigned one and a double far beyond both, with
    // the exact lower limit as the fourth.
    write(R"({"reign_count": 9223372036854775807, "total_wins": 18446744073709551615, "total_draws": 1e30,
              "total_losses": -9223372036854775808})");
    auto store = loaded();
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(store.data().total_wins, MAX);
    EXPECT_EQ(store.data().total_draws, MAX);
    EXPECT_EQ(store.data().total_losses, std::numeric_limits<std::int64_t>::min());
    // One more would be signed overflow, which is undefined in C++, so the count has to stop at
    // the top instead of wrapping to a negative number.
    store.record_reign_start();
    store.record_match_result("win");
    store.record_match_result("draw");
    EXPECT_EQ(store.data().reign_count, MAX);
    EXPECT_EQ(store.data().total_wins, MAX);
    EXPECT_EQ(loaded().data().reign_count, MAX);
}

TEST_F(ProfileFile, AValueTheReaderCannotHoldCostsOnlyItsOwnKey) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Every text joins one bad entry with two good keys. A double ends near 1.8e308, so 1e400 and
    // a 1 followed by 400 zeros are both out of range. A plain nlohmann parse gives up on the
    // whole text for each of these, so the good keys survive only if the bad entry is dealt with
    // separately.
    const Case cases[] = {
        {"number beyond a double", R"({"reign_count": 1e400, "total_wins": 4, "last_manager_last": "Kaya"})"},
        {"negative one", R"({"reign_count": -1e400, "total_wins": 4, "last_manager_last": "Kaya"})"},
        {"huge integer", R"({"reign_count": 1)" + std::string(400, '0') +
                             R"(, "total_wins": 4, "last_manager_last": "Kaya"})"},
        {"lone high surrogate", R"({"last_manager_first": "\ud800", "total_wins": 4, "last_manager_last": "Kaya"})"},
        {"lone low surrogate", R"({"last_manager_first": "A\udc00", "total_wins": 4, "last_manager_last": "Kaya"})"},
        {"broken UTF-8", "{\"last_manager_first\": \"Ay\xC5\", \"total_wins\": 4, \"last_manager_last\": \"Kaya\"}"},
        {"bad key", R"({"\ud800": 1, "total_wins": 4, "last_manager_last": "Kaya"})"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, because the entry count at the end of the loop must not see
        // files of the case before.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(c.text);
        auto store = loaded();
        // Holds for the cases without this key as well, since its default is 0; that lets all
        // cases share the same checks.
        EXPECT_EQ(store.data().reign_count, 0) << c.what;
        EXPECT_EQ(store.data().last_manager_first, "") << c.what;
        EXPECT_EQ(store.data().total_wins, 4) << c.what;
        EXPECT_EQ(store.data().last_manager_last, "Kaya") << c.what;
        // Nothing was unreadable as a whole, so nothing is set aside.
        const auto lines = stderr_lines([&] { store.record_cup_won(); });
        EXPECT_TRUE(lines.empty()) << c.what;
        EXPECT_EQ(loaded().data().total_wins, 4) << c.what;
        // One entry means the profile alone, with no backup and no temporary file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << c.what;
    }
}

TEST_F(ProfileFile, AListKeepsItsOtherItemsAroundOneItCannotHold) {
    // Two items cannot be held, a lone surrogate and an oversized number, and the last one is a
    // repeat, so five stored items leave two.
    write(R"({"unlocked_trophies": ["sezon_1", "\udfff", "kupa", 1e999, "sezon_1"]})");
    EXPECT_EQ(loaded().data().unlocked_trophies, (std::vector<std::string>{"sezon_1", "kupa"}));
}

TEST_F(ProfileFile, AFileThatCannotBeReadIsMovedAsideBeforeTheFirstWrite) {
    // Cutting five characters off ends the text inside the key total_wins. The reign_count before
    // it is still legible, yet it is not rescued: the file counts as unreadable and the store
    // starts at 0.
    const std::string good = R"({"reign_count": 7, "total_wins": 3})";
    for (const std::string& text : {good.substr(0, good.size() - 5), std::string("{\"reign_count\": 7,, 1}"),
                                   std::string("[7]"), std::string("")}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(text);
        auto store = loaded();
        EXPECT_EQ(store.data().reign_count, 0);
        EXPECT_EQ(read(file()), text) << "untouched until a write";

        // The first write moves the bad file away; the second finds the store's own file and must
        // make neither another backup nor another message.
        const auto lines = stderr_lines([&] {
            store.record_reign_start();
            store.record_reign_start();
        });
        std::vector<fs::path> backups;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path() != file()) backups.push_back(entry.path());
        ASSERT_EQ(backups.size(), 1u) << text;
        EXPECT_EQ(read(backups[0]), text);
        EXPECT_NE(backups[0].filename().string().find("unreadable-"), std::string::npos);
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_NE(lines[0].find(backups[0].string()), std::string::npos) << lines[0];
        // Two reigns counted up from the default 0, with nothing taken over from the 7 in the old
        // file.
        EXPECT_EQ(loaded().data().reign_count, 2);
    }
}

TEST_F(ProfileFile, AnUnreadableFileThatCannotBeMovedIsNeverOverwritten) {
    write("{broken");
    auto store = loaded();
    // Every name the backup could take in the next seconds is taken already.
    const std::time_t now = std::time(nullptr);
    // Covers the current second and the two after it, in UTC as the backup names are. The first
    // write below has to fall within that time, or a free name would exist.
    for (std::time_t t = now; t < now + 3; ++t) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
        // For n = 0 the name ends with the time stamp, then come -1 to -99. That blocks 100 names
        // a second, and the test depends on the store trying no others.
        for (int n = 0; n < 100; ++n)
            fs::create_directory(dir / ("veldar_ve_zimral_save.unreadable-" + std::string(stamp) +
                                        (n ? "-" + std::to_string(n) : "") + ".json"));
    }
    const auto lines = stderr_lines([&] {
        store.record_reign_start();
        store.set_sfx_enabled(false);
    });
    EXPECT_EQ(read(file()), "{broken");
    // Unable to keep the old file, the store gives up saving rather than replace it. The second
    // change is therefore neither written nor reported again.
    EXPECT_FALSE(store.is_saving());
    EXPECT_FALSE(store.is_sfx_enabled()) << "play goes on in memory";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("without saving"), std::string::npos) << lines[0];
}

TEST_F(ProfileFile, OnlyARegularFileOfProfileSizeIsReadAndAnythingElseIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    // Opening a fifo for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so a reader that does not look at the file type first would hang or run out of memory here.
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"oversized file",
         [](const fs::path& p) {
             // Valid JSON around a filler of the full limit, so the total is just over it and size
             // is the sole reason to refuse the file.
             std::ofstream(p, std::ios::binary) << "{\"reign_count\": 3, \"pad\": \""
                                                << std::string(SaveManager::MAX_FILE_BYTES, 'x') << "\"}";
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(file());
        // symlink_status does not follow links, so a link replaced by a regular file would show up
        // in the comparison.
        const auto before = fs::symlink_status(file()).type();
        // Zero marks the cases without a meaningful size, and the size check further down is
        // skipped for them.
        const auto size_before = fs::is_regular_file(fs::symlink_status(file())) ? fs::file_size(file()) : 0;
        SaveManager store(dir);
        const auto lines = stderr_lines([&] {
            store.load_save();
            store.record_reign_start();
            store.record_cup_won();
        });
        // Counted from 0, even for the oversized file that holds a 3.
        EXPECT_EQ(store.data().reign_count, 1) << c.what;
        EXPECT_FALSE(store.is_saving()) << c.what;
        EXPECT_EQ(fs::symlink_status(file()).type(), before) << c.what;
        if (size_before) {
            EXPECT_EQ(fs::file_size(file()), size_before) << c.what;
        }
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(file().string()), std::string::npos) << lines[0];
    }
}

TEST_F(ProfileFile, ATemporaryFileLeftByAKilledWriteIsRemovedAtStartUp) {
    auto temp = file();
    temp += ".tmp";
    // A complete and valid profile on purpose: even that must not be adopted, so the count stays
    // 0.
    std::ofstream(temp, std::ios::binary) << R"({"reign_count": 9})";
    const auto store = loaded();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(store.data().reign_count, 0);
}

TEST_F(ProfileFile, TwoWritersOnOneFolderNeverLeaveAPartialProfile) {
    // Two stores (as two processes would be) write as fast as they can while a
    // reader looks at the file: every look finds a whole profile.
    { SaveManager(dir).record_reign_start(); }
    // The profile above was written before the reader starts. Otherwise its first look could find
    // no file, and the empty text would count as broken.
    std::atomic<bool> writing{true};
    std::atomic<int> broken{0}, looks{0};
    std::thread reader([&] {
        while (writing.load()) {
            const auto text = read(file());
            // With exceptions turned off, a bad text comes back as a discarded value, which the
            // next line counts. An exception leaving the thread would end the whole test program.
            const auto j = nlohmann::json::parse(text, nullptr, false);
            if (j.is_discarded() || !j.is_object() || !j.contains("total_cards_played")) ++broken;
            ++looks;
        }
    });
    auto writer = [&](const char* speaker) {
        // Each thread has a store of its own, so the two meet only through files in the folder.
        SaveManager store(dir);
        store.load_save();
        for (int i = 0; i < 400; ++i) store.record_card_played(speaker);
    };
    std::thread a(writer, "baskan"), b(writer, "kaptan");
    a.join();
    b.join();
    // Cleared after both writers are joined, so that the reader keeps looking for as long as
    // anything is written.
    writing = false;
    reader.join();
    EXPECT_EQ(broken.load(), 0) << "of " << looks.load() << " looks";
    // No exact total can be expected: each store counts for itself and overwrites the other's
    // file, so the 800 calls do not add up.
    EXPECT_GT(loaded().data().total_cards_played, 0);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path(), file()) << "left behind: " << entry.path();
}

TEST_F(ProfileFile, TemporaryFilesOfKilledWritersGoAndALiveWritersStay) {
    // A writer's temporary file carries its process id; a finished process's
    // file is a leftover, this process's own is a write in progress.
    auto named = [&](const std::string& suffix) {
        auto p = file();
        p += suffix;
        std::ofstream(p, std::ios::binary) << R"({"reign_count": 9})";
        return p;
    };
    const pid_t gone = ::fork();
    // The child leaves at once through _exit, which skips the exit handlers and buffered output it
    // shares with the test program. Waiting for it afterwards matters, since a process not yet
    // waited for still holds its id.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto stale = named(".tmp." + std::to_string(gone) + ".0");
    const auto old_name = named(".tmp");
    // The running test's own id makes this file look like a write in progress.
    const auto live = named(".tmp." + std::to_string(::getpid()) + ".999");
    const auto store = loaded();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(old_name));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_EQ(store.data().reign_count, 0);
}

using veldar::testing::as_unprivileged_user;

TEST_F(ProfileFile, AProfileThatMayNotBeOpenedIsLeftAloneAndNothingIsSaved) {
    const std::string stored = R"({"reign_count": 12, "total_wins": 40})";
    write(stored);
    ::chmod(file().c_str(), 0);
    ::chmod(dir.c_str(), 0777);  // the folder itself is writable: only the file is shut
    // Run without privileges because root may open a file whatever its mode, and then nothing
    // would be refused.
    const int failures = as_unprivileged_user([&] {
        SaveManager store(dir);
        const auto lines = stderr_lines([&] {
            store.load_save();
            store.record_reign_start();
            store.set_sfx_enabled(false);
        });
        int failed = 0;
        // Failed checks are printed and counted, and the count is handed back for the test itself
        // to check.
        auto expect = [&](bool ok, const char* what) {
            if (!ok) std::fprintf(stderr, "failed: %s\n", what), ++failed;
        };
        expect(store.is_blocked_by_permission(), "the store knows permission is the cause");
        expect(!store.is_saving(), "nothing is saved");
        // The stored 12 could not be read, so the count goes from 0 to 1.
        expect(store.data().reign_count == 1, "play goes on in memory");
        expect(lines.size() == 1 && lines[0].find("without saving") != std::string::npos, "said once on stderr");
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir)) (void)entry, ++entries;
        expect(entries == 1, "nothing is moved aside or written beside it");
        return failed;
    });
    EXPECT_EQ(failures, 0);
    ::chmod(file().c_str(), 0644);
    // Readable again after the mode is restored, and unchanged to the byte.
    EXPECT_EQ(read(file()), stored);
}

TEST_F(ProfileFile, AProfileIsNeverWrittenLargerThanTheGameReadsBack) {
    // Under the read limit as stored, but a newer build's key of a million
    // small numbers would grow past it once written with indentation, and
    // lists run far past what the game keeps.
    std::string numbers(1'500'000 * 2, ',');
    // Puts a 1 at every even place between the commas, giving "1,1,1," and so on. The last comma
    // goes next. The 1.5 million numbers take about 3 MB like this, but about 7.5 MB with each on
    // its own line behind two tabs.
    for (std::size_t i = 0; i < numbers.size(); i += 2) numbers[i] = '1';
    numbers.pop_back();
    nlohmann::json trophies = nlohmann::json::array();
    for (int i = 0; i < 5000; ++i) trophies.push_back("t" + std::to_string(i));
    // One id over the length limit, besides more ids than a written list may hold.
    trophies.push_back(std::string(SaveManager::MAX_ID_BYTES + 1, 'x'));
    write(R"({"reign_count": 5, "unlocked_trophies": )" + trophies.dump() + R"(, "future_key": [)" + numbers +
          R"(], "small_future_key": 1})");
    ASSERT_LT(fs::file_size(file()), SaveManager::MAX_FILE_BYTES);
    auto store = loaded();
    ASSERT_EQ(store.data().reign_count, 5);
    // Two writes, so a message repeated with each write would give more than the two lines
    // expected.
    const auto lines = stderr_lines([&] {
        store.record_reign_start();
        store.record_reign_start();
    });
    EXPECT_LE(fs::file_size(file()), SaveManager::MAX_FILE_BYTES);
    // Once for the ids, once for the key.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) EXPECT_NE(line.find("dropped"), std::string::npos) << line;

    auto again = loaded();
    EXPECT_TRUE(again.is_saving()) << "the written profile is read back";
    // Starting from 5, both reigns are stored: the drop costs the oversized parts, not the write.
    EXPECT_EQ(again.data().reign_count, 7);
    EXPECT_EQ(again.data().unlocked_trophies.size(), SaveManager::MAX_LIST_IDS);
    EXPECT_EQ(again.data().unlocked_trophies.front(), "t0");
    const auto j = nlohmann::ordered_json::parse(read(file()));
    // The small foreign key stays, so fitting the limit does not throw out all foreign keys
    // together.
    EXPECT_EQ(j["small_future_key"], 1);
    EXPECT_FALSE(j.contains("future_key"));
}

TEST_F(ProfileFile, DuplicatesInALongListAreDroppedInStoredOrder) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) list.push_back("t" + std::to_string(i));
    // Repeats every thousandth id, t0 to t99000, which makes 100 duplicates at the end of the
    // list.
    for (int i = 0; i < 100000; i += 1000) list.push_back("t" + std::to_string(i));
    write(nlohmann::json{{"unlocked_trophies", list}}.dump());
    const auto trophies = loaded().data().unlocked_trophies;
    ASSERT_EQ(trophies.size(), 100000u);
    EXPECT_EQ(trophies.front(), "t0");
    // The first occurrence keeps its place. Had the last one counted, the list would end with
    // t99000.
    EXPECT_EQ(trophies.back(), "t99999");
}

TEST_F(ProfileFile, FailingWritesSayItOnceOnStandardError) {
    // The data directory is blocked by a plain file.
    const auto blocked = dir / "blocked";
    std::ofstream(blocked) << "x";
    SaveManager store(blocked);
    const auto lines = stderr_lines([&] {
        store.load_save();
        // Three failed writes and the load before them produce a single message.
        for (int i = 0; i < 3; ++i) store.record_reign_start();
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SaveManager: "), std::string::npos);
    EXPECT_NE(lines[0].find(blocked.string()), std::string::npos);
}

TEST_F(ProfileFile, FailedWriteIsSilentAndTheNextWriteCarriesTheChange) {
    // The data directory is blocked by a plain file.
    const auto blocked = dir / "blocked";
    std::ofstream(blocked) << "x";
    SaveManager store(blocked);
    store.record_reign_start();
    // The change stays in memory although the write failed, and the next write depends on that.
    EXPECT_EQ(store.data().reign_count, 1);
    EXPECT_FALSE(fs::exists(blocked / SaveManager::SAVE_FILE_NAME));
    // With the plain file gone, the store can create its folder at this path.
    fs::remove(blocked);
    store.record_reign_start();
    SaveManager again(blocked);
    again.load_save();
    // Both reigns are there, because a write carries the whole profile and not the latest change
    // alone.
    EXPECT_EQ(again.data().reign_count, 2);
}

// Handed to a background writer, the store writes the same file, kept
// whole, and the newest change is what is on disk once the writes are waited for.
TEST_F(ProfileFile, WritesInTheBackgroundLeaveTheSameFileAndTheNewestWins) {
    write(R"({"reign_count": 3, "zz_note": "x"})");
    const auto sync_dir = dir / "at_once";
    fs::create_directories(sync_dir);
    fs::copy_file(file(), sync_dir / SaveManager::SAVE_FILE_NAME);
    SaveManager at_once(sync_dir);
    at_once.load_save();

    BackgroundWriter writer;
    auto store = loaded();
    store.write_in_background(&writer);
    for (SaveManager* s : {&store, &at_once}) {
        // Speakers repeat from c0 to c6, so the list of discovered characters stops growing after
        // seven calls while the count of cards goes on.
        for (int i = 0; i < 50; ++i) s->record_card_played("c" + std::to_string(i % 7));
        s->save_manager_prefs("Ayşe", "Kaya", "youth");
    }
    store.wait_for_writes();
    EXPECT_EQ(read(file()), read(sync_dir / SaveManager::SAVE_FILE_NAME));
    EXPECT_EQ(loaded().data().total_cards_played, 50);
    EXPECT_FALSE(fs::exists(dir / (std::string(SaveManager::SAVE_FILE_NAME) + ".tmp")));
    // 50 cards and one change of preferences make 51 writes. Each was either carried out or
    // replaced by a newer one before its turn, and how they divide depends on timing.
    EXPECT_EQ(writer.writes_done() + writer.writes_replaced(), 51u);
}

TEST_F(ProfileFile, AFailingBackgroundWriteIsReportedAndTheNextOneCarriesTheChange) {
    const auto blocked = dir / "blocked";
    std::ofstream(blocked) << "x";
    int reports = 0;
    BackgroundWriter writer([&](const fs::path& path, int error_code) {
        ++reports;
        EXPECT_EQ(path, blocked / SaveManager::SAVE_FILE_NAME);
        EXPECT_NE(error_code, 0);
    });
    SaveManager store(blocked);
    store.write_in_background(&writer);
    store.record_reign_start();
    // Waiting here makes the two failures separate writes. Without it the newer could replace the
    // older in the queue, and a single report would prove nothing.
    store.wait_for_writes();
    store.record_reign_start();
    store.wait_for_writes();
    // Two writes failed, but a run of failures is reported once.
    EXPECT_EQ(reports, 1);
    fs::remove(blocked);
    store.record_reign_start();
    store.wait_for_writes();
    SaveManager again(blocked);
    again.load_save();
    EXPECT_EQ(again.data().reign_count, 3);
}

TEST_F(ProfileFile, BrokenUtf8InANameIsStoredReplacedWithoutThrowing) {
    SaveManager store(dir);
    // \xC5 opens a two-byte UTF-8 sequence that never gets its second byte. nlohmann's dump throws
    // on that by default, and here the byte is stored as U+FFFD, the bytes EF BF BD checked below.
    EXPECT_NO_THROW(store.save_manager_prefs("Ay\xC5", "Kaya", "youth"));
    EXPECT_NO_THROW(store.record_card_played("\xC3"));
    const auto again = loaded();
    EXPECT_EQ(again.data().last_manager_first, "Ay\xEF\xBF\xBD");
    EXPECT_EQ(again.data().last_manager_last, "Kaya");
    EXPECT_EQ(again.data().total_cards_played, 1);
}

TEST_F(ProfileFile, DataDirectoryIsCreatedByTheFirstWrite) {
    // Neither level exists yet, so the first write has to create both.
    const auto nested = dir / "a" / "b";
    SaveManager store(nested);
    store.set_sfx_enabled(false);
    store.set_music_enabled(false);
    SaveManager again(nested);
    again.load_save();
    EXPECT_FALSE(again.is_sfx_enabled());
    EXPECT_FALSE(again.is_music_enabled());
}

TEST(ProfileRecords, CardsCountEveryAnswerButDiscoverOnlyNamedSpeakersOnce) {
    SaveManager store;
    // All five answers count as cards, but "matchday" and the empty name are not discovered, and
    // kaptan_arda is listed once.
    for (const char* who : {"matchday", "", "kaptan_arda", "kaptan_arda", "dr_zeynep"})
        store.record_card_played(who);
    EXPECT_EQ(store.data().total_cards_played, 5);
    EXPECT_EQ(store.data().discovered_characters, (std::vector<std::string>{"kaptan_arda", "dr_zeynep"}));
    EXPECT_TRUE(store.is_character_discovered("dr_zeynep"));
    EXPECT_FALSE(store.is_character_discovered("matchday"));
}

TEST(ProfileRecords, RunEndRaisesOnlyStrictlyGreaterBestsAndReportsNewEndings) {
    SaveManager store;
    store.record_run_end(15, 1, 9, "");
    // Each best is judged by itself: 12 weeks and 7 points stay below 15 and 9, while 2 seasons
    // beat 1. The result is false because no ending was named.
    EXPECT_FALSE(store.record_run_end(12, 2, 7, ""));
    EXPECT_EQ(store.data().best_weeks, 15);
    EXPECT_EQ(store.data().best_seasons, 2);
    EXPECT_EQ(store.data().best_points, 9);
    // True the first time an ending is seen. The repeat on the next line gives false and must not
    // list it twice.
    EXPECT_TRUE(store.record_run_end(1, 1, 1, "fans_low"));
    EXPECT_FALSE(store.record_run_end(1, 1, 1, "fans_low"));
    EXPECT_EQ(store.data().unlocked_endings, std::vector<std::string>{"fans_low"});
    EXPECT_TRUE(store.has_ending("fans_low"));
}

TEST(ProfileRecords, TrophyUnlocksOnceAndRefusalsDoNotWrite) {
    SaveManager store;
    EXPECT_TRUE(store.unlock_trophy("sezon_1"));
    // Taken after the first unlock, so any write caused by the two refusals would show as a
    // difference.
    const auto writes = store.write_count();
    EXPECT_FALSE(store.unlock_trophy("sezon_1"));
    EXPECT_FALSE(store.unlock_trophy(""));
    EXPECT_EQ(store.write_count(), writes);
    EXPECT_TRUE(store.has_trophy("sezon_1"));
}

TEST(ProfileRecords, MatchResultsCountByOutcomeAndAlwaysWrite) {
    SaveManager store;
    for (const char* outcome : {"win", "win", "draw", "loss", "abandoned"}) store.record_match_result(outcome);
    EXPECT_EQ(store.data().total_wins, 2);
    EXPECT_EQ(store.data().total_draws, 1);
    EXPECT_EQ(store.data().total_losses, 1);
    // "abandoned" raises none of the three counts but is still written, which gives five writes
    // for five calls.
    EXPECT_EQ(store.write_count(), 5u);
}

TEST(ProfileRecords, DefaultDirectoryFollowsTheUserDataHome) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, since the pointer from getenv may no longer be valid after the setenv calls.
    // Later the pointer is merely compared with null.
    const std::string saved = old_xdg ? old_xdg : "";
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-home", 1);
    EXPECT_EQ(SaveManager::default_data_dir(), fs::path("/tmp/xdg-home/veldar"));
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    ::setenv("HOME", "/home/coach", 1);
    // A relative XDG_DATA_HOME is ignored, and the folder under HOME is used instead.
    EXPECT_EQ(SaveManager::default_data_dir(), fs::path("/home/coach/.local/share/veldar"));
    // Unset and empty are different states, so a variable that was not there before is removed,
    // not set to "".
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace veldar
