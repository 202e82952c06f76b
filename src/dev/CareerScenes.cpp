// The career screens' scenes: the setup on a fresh and on a stored profile,
// the offers on each of the three roads to them, the splash of each chapter,
// and the season report in each of its verdicts. The records come from the
// real rules: a coach created, a club signed, and a season ended or a coach
// dismissed from a standing set the way the rules' own tests set one.

#include <string>

#include "dev/DevScenes.h"
#include "dev/GameManagerAccess.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/ClubOfferScreen.h"
#include "ui/screens/ManagerSetupScreen.h"
#include "ui/screens/SeasonSummaryModal.h"

namespace veldar {

namespace {

// The reason lines the root controller passes on its three roads to the offers.
constexpr const char* AFTER_SETUP = "Kulüpsüz olarak masadasın — 4 kulüpten resmi teklif var!";
constexpr const char* AFTER_SEASON = "Yeni sezon için serbest teknik direktörsün — teklifleri değerlendir!";
constexpr const char* AFTER_DISMISSAL = "Ayrılık sonrası yeni teklifler geldi — kariyerine devam et!";

// The coach of the profile, or a stored one the rules create when it has none.
void ensure_coach(SceneEnv& env) {
    const ProfileData& p = env.profile.data();
    if (p.last_manager_first.empty())
        env.rules.create_manager("Selim", "Yıldırım", "possession");
    else
        env.rules.create_manager(p.last_manager_first, p.last_manager_last, p.last_tactic_id);
}

// How a season ended, for the rules to judge.
struct Standing {
    const char* club;
    int season;
    int reputation;  // before the season's judgement
    int league_pos, points, wins, draws, losses;
    bool cup_won;
    const char* cup_stage;
    PillarSet pillars;
};

// Signs the club and ends its season from `s`, as the last answer of the
// fifth chapter would; returns the rules' report.
SeasonReport finish_season(SceneEnv& env, const Standing& s) {
    SeasonReport report;
    Connection c = env.rules.season_summary_ready.connect([&](SeasonReport r) { report = std::move(r); });
    env.rules.sign_club(s.club);
    GameState& st = GameManagerAccess::state(env.rules);
    st.season = s.season;
    st.career_reputation = s.reputation;
    st.chapter_idx = 4;
    st.chapter_schedule = GameManagerAccess::schedule_of(env.rules, 4);
    st.chapter_step = static_cast<int>(st.chapter_schedule.size());
    GameManagerAccess::set_phase(env.rules, Phase::card);
    st.in_matchday = false;
    st.pending_special_card = nullptr;
    st.league_pos = s.league_pos;
    st.points = s.points;
    st.wins = s.wins;
    st.draws = s.draws;
    st.losses = s.losses;
    st.league_matches_played = 4;
    st.cup_won_this_season = s.cup_won;
    st.cup_alive = s.cup_won;
    st.cup_stage_reached = s.cup_stage;
    st.pillars = s.pillars;
    GameManagerAccess::present_next_step(env.rules);
    return report;
}

// A coach let go: the board pillar falls to nothing on an answer of the rules.
void dismiss_coach(SceneEnv& env, const char* club) {
    env.rules.sign_club(club);
    env.rules.proceed_after_chapter_splash();
    GameState& st = GameManagerAccess::state(env.rules);
    st.pillars = PillarSet::of(46, 38, 51, 4);
    st.crisis_rescue_used.fill(true);
    answer_last_straw(env.rules, PillarSet::of(0, 0, 0, -12));
}

ManagerSetupScreen& open_setup(SceneEnv& env) {
    auto& setup = env.column.add<ManagerSetupScreen>(env.screens);
    env.announce_on(setup.setup_completed, "setup_completed");
    env.announce_on(setup.back_requested, "back_requested");
    setup.open_screen();
    return setup;
}

void open_offers(SceneEnv& env, const std::string& reason) {
    auto& offers = env.column.add<ClubOfferScreen>(env.screens);
    env.announce_on(offers.club_chosen, "club_chosen");
    env.announce_on(offers.edit_manager_requested, "edit_manager_requested");
    offers.open_offers(env.rules.get_manager_profile(), reason);
}

void open_splash(SceneEnv& env, int chapter, const char* club, int season) {
    env.rules.create_manager("Kaan", "Yücel", "high_press");
    env.rules.sign_club(club);
    GameManagerAccess::state(env.rules).season = season;
    auto& splash = env.column.add<ChapterSplash>(env.screens);
    env.announce_on(splash.dismissed, "dismissed");
    ChapterSplash* s = &splash;
    env.on_accept = [s] { s->close_splash(); };
    splash.show_chapter(env.content.get_chapter(chapter), season, env.rules.get_hud_snapshot().club_full_name);
}

void open_report(SceneEnv& env, const Standing& standing) {
    ensure_coach(env);
    const SeasonReport report = finish_season(env, standing);
    auto& modal = env.column.add<SeasonSummaryModal>(env.screens);
    env.announce_on(modal.continue_club_requested, "continue_club_requested");
    env.announce_on(modal.seek_new_club_requested, "seek_new_club_requested");
    modal.show_report(report);
}

}  // namespace

void register_career_scenes(DevSceneRegistry& scenes) {
    scenes.add({"setup", "the setup screen on the profile as it is (fresh without --data-dir)",
                [](SceneEnv& env) { open_setup(env); }});
    scenes.add({"setup-stored", "the setup screen on a profile with a stored coach", [](SceneEnv& env) {
                    ensure_coach(env);
                    open_setup(env);
                }});
    scenes.add({"offers", "the offers after the setup", [](SceneEnv& env) {
                    ensure_coach(env);
                    open_offers(env, AFTER_SETUP);
                }});
    scenes.add({"offers-after-season", "the offers after a season, seeking a new club", [](SceneEnv& env) {
                    ensure_coach(env);
                    finish_season(env, {"ege_firtinasi", 1, 4, 7, 7, 3, 2, 2, false, "Elendi (Yarı Final)",
                                        PillarSet::of(58, 44, 61, 63)});
                    open_offers(env, AFTER_SEASON);
                }});
    scenes.add({"offers-after-dismissal", "the offers after a dismissal, as a free agent", [](SceneEnv& env) {
                    ensure_coach(env);
                    dismiss_coach(env, "toros_demir");
                    open_offers(env, AFTER_DISMISSAL);
                }});
    struct SplashCase {
        const char* club;
        int season;
    };
    const SplashCase splashes[] = {
        {"anadolu_kartali", 1}, {"bogaz_gunesi", 1}, {"ege_firtinasi", 2}, {"toros_demir", 2}, {"bogaz_gunesi", 3}};
    for (int i = 0; i < 5; ++i) {
        const SplashCase c = splashes[i];
        scenes.add({"splash-" + std::to_string(i + 1), "the title card of chapter " + std::to_string(i + 1),
                    [i, c](SceneEnv& env) { open_splash(env, i, c.club, c.season); }});
    }
    scenes.add({"report-champion", "a champion who also won the cup", [](SceneEnv& env) {
                    open_report(env, {"anadolu_kartali", 3, 4, 1, 10, 6, 1, 0, true, "ŞAMPİYON ★",
                                      PillarSet::of(71, 55, 66, 74)});
                }});
    scenes.add({"report-cup", "the target met by winning the cup", [](SceneEnv& env) {
                    open_report(env, {"bogaz_gunesi", 1, 2, 6, 5, 4, 2, 1, true, "ŞAMPİYON ★",
                                      PillarSet::of(62, 58, 49, 41)});
                }});
    scenes.add({"report-renewal", "the target missed, the board still renews", [](SceneEnv& env) {
                    open_report(env, {"ege_firtinasi", 2, 3, 13, 4, 1, 1, 3, false, "Elendi (Çeyrek Final)",
                                      PillarSet::of(47, 35, 52, 34)});
                }});
    scenes.add({"report-no-renewal", "the target missed with the board under 30", [](SceneEnv& env) {
                    open_report(env, {"toros_demir", 1, 2, 17, 1, 1, 1, 4, false, "Elendi (Yarı Final)",
                                      PillarSet::of(28, 19, 33, 22)});
                }});
}

}  // namespace veldar
