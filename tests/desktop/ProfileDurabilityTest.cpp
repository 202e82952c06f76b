// Closing the window at any moment loses no answer: the profile on disk is
// whole after every change, so the next start reads everything played so far.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/CardDatabase.h"
#include "foundation/Random.h"
#include "foundation/ResourceSource.h"
#include "rules/GameManager.h"
#include "rules/RecordingSoundCues.h"
#include "profile/SaveManager.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// What the next start of the game would read.
ProfileData as_read_by_the_next_start(const fs::path& dir) {
    SaveManager next(dir);
    next.load_save();
    return next.data();
}

TEST(ProfileDurability, EveryAnswerIsOnDiskBeforeTheNextCardIsDealt) {
    std::vector<ContentError> errors;
    const auto db = CardDatabase::load(DirectorySource(VELDAR_TEST_ASSETS), errors);
    ASSERT_TRUE(db.has_value());

    const fs::path dir = fs::temp_directory_path() / ("veldar_durability_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        SaveManager save(dir);
        save.load_save();
        RecordingSoundCues sound;
        Random random(11);
        GameManager gm(*db, save, sound, random);
        int dealt = 0;
        auto c = gm.card_presented.connect([&](const Card&) { ++dealt; });

        gm.create_manager("Deniz", "Aras", "counter");
        EXPECT_EQ(as_read_by_the_next_start(dir).last_manager_first, "Deniz");
        gm.sign_club("toros_demir");
        EXPECT_EQ(as_read_by_the_next_start(dir).reign_count, 1);
        gm.proceed_after_chapter_splash();
        ASSERT_EQ(dealt, 1);

        // Each answer, matches included, counts on disk inside the call that
        // commits it; a card still being dragged when the window closes was
        // never answered, so there is nothing of it to keep.
        for (int answered = 1; answered <= 12; ++answered) {
            const int before = dealt;
            gm.commit_choice(answered % 2 ? Side::left : Side::right);
            const ProfileData on_disk = as_read_by_the_next_start(dir);
            EXPECT_EQ(on_disk.total_cards_played, answered);
            EXPECT_EQ(profile_to_json(on_disk), profile_to_json(save.data())) << "after answer " << answered;
            if (dealt == before) gm.proceed_after_chapter_splash();  // a chapter's title card
        }
        // The game is closed here with no farewell write: nothing runs at exit.
    }
    EXPECT_EQ(as_read_by_the_next_start(dir).total_cards_played, 12);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace veldar
