/*
 * Runs careers from naming a manager through signing and renewing with a club, and checks the
 * state, profile, diary and events these steps leave. create_manager leaves the game choosing a
 * club, sign_club and continue_at_current_club leave it at a chapter splash, and no card is dealt
 * until proceed_after_chapter_splash passes that. Signing counts as a new tenure in the profile,
 * renewing does not.
 */
#include "RulesFixture.h"

namespace veldar::test {
namespace {

struct NameCase {
    const char* first;
    const char* last;
    const char* full;
};

TEST(Career, CreateManagerTrimsNamesAndFallsBackToTheDefaults) {
    // Blanks, tabs, line ends and control characters go from both ends, and inner spaces stay.
    // Each half falls back by itself, so "Can Ali" with a blank last name becomes Can Ali Yücel.
    const NameCase cases[] = {
        {"  ", "", "T.D. Kaan Yücel"},
        {"ali", "veli", "T.D. ali veli"},
        {"\n Ayşe\t", "\x01Öztürk\r", "T.D. Ayşe Öztürk"},
        {"Can Ali", "  ", "T.D. Can Ali Yücel"},
    };
    for (const auto& c : cases) {
        Random random(1);
        World w(packaged_content(), random);
        w.gm.create_manager(c.first, c.last, "youth");
        EXPECT_EQ(w.gm.get_manager_full_name(), c.full) << c.first;
        EXPECT_EQ("T.D. " + w.save.data().last_manager_first + " " + w.save.data().last_manager_last, c.full);
        EXPECT_EQ(w.save.data().last_tactic_id, "youth");
    }
}

TEST(Career, CreateManagerResetsTheCareerButKeepsThePillars) {
    Random random(1);
    World w(packaged_content(), random);
    w.gm.create_manager("Ali", "Veli", "counter");
    w.gm.sign_club("ege_firtinasi");
    auto& s = w.state();
    // Values away from their starting ones, so the checks below can tell a reset from a field
    // never touched.
    s.career_reputation = 5;
    s.career_seasons_completed = 3;
    s.career_cards_played = 77;
    const PillarSet pillars = s.pillars;
    w.gm.create_manager("Ece", "Kaya", "no_such_tactic");
    EXPECT_EQ(s.career_reputation, 2);
    EXPECT_EQ(s.career_seasons_completed, 0);
    EXPECT_EQ(s.career_cards_played, 0);
    EXPECT_TRUE(s.career_story_log.empty());
    EXPECT_EQ(s.current_club, nullptr);
    EXPECT_EQ(w.gm.phase(), Phase::choosing_club);
    EXPECT_EQ(s.pillars, pillars);
    // An unknown tactic is stored as given; lookups fall back to the first one.
    EXPECT_EQ(w.gm.tactic_id(), "no_such_tactic");
    EXPECT_EQ(w.gm.get_manager_profile().tactic.id, "high_press");
    // No season runs, so the chapter splash left open cannot deal a card.
    w.log.clear();
    w.gm.proceed_after_chapter_splash();
    EXPECT_TRUE(w.log.names.empty());
}

TEST(Career, SigningTorosWithHighPress) {
    Random random(7);
    World w(packaged_content(), random);
    w.gm.create_manager("Kaan", "Yücel", "high_press");
    w.gm.sign_club("toros_demir");
    const auto& s = w.state();
    ASSERT_NE(s.current_club, nullptr);
    EXPECT_EQ(s.current_club->id, "toros_demir");
    EXPECT_EQ(s.pillars, PillarSet::of(49, 36, 39, 56));  // 44/36/42/56 with +5/0/-3/0
    EXPECT_EQ(s.season, 1);
    EXPECT_EQ(s.league_pos, 14);
    EXPECT_EQ(s.chapter_idx, 0);
    EXPECT_EQ(s.chapter_step, 0);
    EXPECT_EQ(s.chapter_schedule.size(), 5u);
    EXPECT_EQ(w.gm.phase(), Phase::chapter_splash);
    EXPECT_TRUE(s.cup_alive);
    EXPECT_EQ(s.cup_stage_reached, "Çeyrek Final");
    EXPECT_EQ(w.save.data().reign_count, 1);
    ASSERT_EQ(s.career_story_log.size(), 1u);
    const auto& entry = s.career_story_log[0];
    EXPECT_EQ(entry.tag, "KARİYER");
    EXPECT_EQ(entry.text, "TOROS DEMİRSPOR ile sözleşme imzaladın (Önde Pres).");
    EXPECT_EQ(entry.color.hex(), "D94A4A");
    EXPECT_EQ(entry.chapter, "YAZ KAMPI");
    // chapter_started comes last and no card_presented is among them, because the first card waits
    // for the splash to be passed.
    EXPECT_EQ(w.log.names, (std::vector<std::string>{"club_signed", "pillars_changed", "status_changed", "chapter_started"}));
    // The HUD takes the club's short name, while the diary entry above uses the full one.
    EXPECT_EQ(w.log.hud->club_name, "TOROS DEMİR");
    EXPECT_EQ(w.log.hud->chapter_total, 1);  // taken before the first chapter is entered
    EXPECT_TRUE(w.log.last_changes->is_zero());

    w.gm.proceed_after_chapter_splash();
    EXPECT_EQ(w.log.cards.back(), "camp_press_intro");
}

TEST(Career, LeaguePositionAtTheStartFollowsTheClubTarget) {
    // An unknown club id is not refused: the position still moves from the initial 9 to 7.
    const std::pair<const char*, int> cases[] = {
        {"bogaz_gunesi", 4}, {"anadolu_kartali", 7}, {"ege_firtinasi", 11}, {"toros_demir", 14}, {"no_such_club", 7}};
    for (const auto& [club, pos] : cases) {
        Random random(1);
        World w(packaged_content(), random);
        w.gm.sign_club(club);
        EXPECT_EQ(w.state().league_pos, pos) << club;
    }
}

TEST(Career, StartPillarsAreHeldTo24Through80) {
    json clubs = json::parse(std::ifstream(fs::path(VELDAR_TEST_ASSETS) / "data" / "clubs.json"));
    // The limits apply after the tactic's +5/0/-3/0: 79 + 5 = 84 is cut to 80, 20 is lifted to 24
    // and 90 - 3 = 87 is cut to 80. Cutting first would have left the squad at 77.
    clubs[0]["start_pillars"] = {{"fans", 79}, {"budget", 20}, {"squad", 90}, {"board", 25}};
    FixtureContent content({{"summer_camp", json::array({plain_card("camp_a", "summer_camp")})}}, json::array(),
                           {{"clubs.json", clubs}});
    ASSERT_TRUE(content.loaded());
    Random random(1);
    World w(content.db(), random);
    w.gm.create_manager("A", "B", "high_press");
    w.gm.sign_club(clubs[0]["id"].get<std::string>());
    EXPECT_EQ(w.state().pillars, PillarSet::of(80, 24, 80, 25));
}

TEST(Career, RenewalDrawsPillarsTowardTheMiddle) {
    Random random(1);
    World w(packaged_content(), random);
    w.gm.sign_club("toros_demir");
    auto& s = w.state();
    s.pillars = PillarSet::of(100, 44, 6, 54);
    s.chapter_idx = 4;
    w.set_phase(Phase::season_report);
    w.gm.continue_at_current_club();
    EXPECT_EQ(s.pillars, PillarSet::of(82, 48, 26, 54));
    EXPECT_EQ(s.season, 2);
    EXPECT_EQ(w.gm.phase(), Phase::chapter_splash);
    EXPECT_EQ(s.career_story_log[0].tag, "YENİ SEZON");
    EXPECT_EQ(s.career_story_log[0].text, "TOROS DEMİRSPOR ile Sezon 2 için yeni sözleşme imzaladın.");
    // The entry carries the closing season's chapter, so it is written before the chapter goes
    // back to the first.
    EXPECT_EQ(s.career_story_log[0].chapter, "SEZON SONU");
    EXPECT_EQ(w.save.data().reign_count, 1);  // a renewal is not a new tenure

    // Pillars near the middle barely move, 64 to 61 and 47 to 49, while 0 rises to 26, the same
    // level that 6 reached above.
    s.pillars = PillarSet::of(64, 94, 0, 47);
    w.gm.continue_at_current_club();
    EXPECT_EQ(s.pillars, PillarSet::of(61, 80, 26, 49));
}

TEST(Career, IntroductoryPressConferenceOnlyAtANewClub) {
    // The opening card is drawn at random, so one seed without the press conference would prove
    // little.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Random random(seed);
        World w(packaged_content(), random);
        w.gm.sign_club("anadolu_kartali");
        w.gm.continue_at_current_club();
        w.gm.proceed_after_chapter_splash();
        ASSERT_FALSE(w.log.cards.empty());
        EXPECT_NE(w.log.cards.back(), "camp_press_intro") << seed;
        // The earlier renewal must not suppress the card for good: a new club in the same world
        // brings it back.
        w.gm.sign_club("ege_firtinasi");
        w.gm.proceed_after_chapter_splash();
        EXPECT_EQ(w.log.cards.back(), "camp_press_intro") << seed;
    }
}

TEST(Career, RenewalWithoutAClubIsIgnored) {
    Random random(1);
    World w(packaged_content(), random);
    // Refused before anything moves: the season stays at 1 and no event goes out.
    w.gm.continue_at_current_club();
    EXPECT_EQ(w.state().season, 1);
    EXPECT_TRUE(w.log.names.empty());
}

TEST(Career, HudBeforeAnySigningShowsTheFallbacks) {
    Random random(1);
    World w(packaged_content(), random);
    // Neither a manager nor a club has been set, so names, colour and position all come from
    // fallbacks; a null club must not be followed here.
    const HudSnapshot h = w.gm.get_hud_snapshot();
    EXPECT_EQ(h.club_name, "KULÜBÜMÜZ");
    EXPECT_EQ(h.club_full_name, "KULÜBÜMÜZ");
    EXPECT_EQ(h.club_primary.hex(), "E6B846");
    EXPECT_EQ(h.manager_name, "T.D. Kaan Yücel");
    EXPECT_EQ(h.tactic_name, "Önde Pres");
    EXPECT_EQ(h.chapter_total, 1);
    EXPECT_EQ(h.league_pos, 9);
}

TEST(Career, ProfileRecordCarriesNameTacticAndReputation) {
    Random random(1);
    World w(packaged_content(), random);
    w.gm.create_manager("Selin", "Aksoy", "possession");
    const ManagerProfile p = w.gm.get_manager_profile();
    EXPECT_EQ(p.full_name, "T.D. Selin Aksoy");
    EXPECT_EQ(p.tactic.name, "Kontrollü Pas");
    EXPECT_EQ(p.reputation, 2);
}

}  // namespace
}  // namespace veldar::test
