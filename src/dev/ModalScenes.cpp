// The scenes of the dismissal paper, the codex and the update dialog. The
// records come from the real rules on the scene's profile (a coach signed and
// let go by a pillar falling on one of the rules' answers, careers played out
// with random answers for the diary), and the update dialog runs on the real
// update service against a real HTTPS server on 127.0.0.1 started inside the
// scene, serving a real patch pack.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "updates/PatchPack.h"
#include "dev/DevScenes.h"
#include "dev/LoopbackPatchServer.h"
#include "platform/ResourceFS.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/os/SystemBrowser.h"
#include "updates/FileDigest.h"
#include "dev/GameManagerAccess.h"
#include "updates/ResourcePackMounter.h"
#include "updates/UpdateManager.h"
#include "updates/UrlOpener.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/UpdateModal.h"

namespace veldar {

namespace {

namespace fs = std::filesystem;

// The paper -----------------------------------------------------------------------

struct Dismissal {
    const char* club;
    const char* pillar;
    int season;
    int chapter_idx;
    int cards_played, wins, league_pos;
};

struct GameOverRecord {
    Ending ending;
    RunSummary summary;
    bool is_new = false;
};

// Signs the club and lets the coach go on an answer that empties `pillar`,
// with the season standing as given; returns what the rules announced.
GameOverRecord dismiss(SceneEnv& env, const Dismissal& d) {
    GameOverRecord record;
    Connection c = env.rules.game_over.connect([&](Ending e, RunSummary s, bool is_new) {
        record = {std::move(e), std::move(s), is_new};
    });
    env.rules.sign_club(d.club);
    env.rules.proceed_after_chapter_splash();
    GameState& st = GameManagerAccess::state(env.rules);
    st.season = d.season;
    st.career_seasons_completed = d.season - 1;
    st.chapter_idx = d.chapter_idx;
    st.season_cards_played = d.cards_played;
    st.wins = d.wins;
    st.league_pos = d.league_pos;
    st.pillars = PillarSet::of(48, 44, 52, 46);
    st.crisis_rescue_used.fill(true);
    Card last;
    last.id = "scene_last_straw";
    last.character = "baskan_demir";
    last.left.label = "Geri adım atma";
    for (std::size_t i = 0; i < PILLAR_COUNT; ++i)
        if (PILLARS[i] == std::string_view(d.pillar)) {
            st.pillars[i] = 4;
            last.left.effects[i] = -12;
        }
    last.right = last.left;
    GameManagerAccess::set_current_card(env.rules, std::move(last));
    env.rules.commit_choice(Side::left);
    return record;
}

void open_paper(SceneEnv& env, const GameOverRecord& r) {
    auto& paper = env.column.add<GameOverModal>(env.screens);
    env.announce_on(paper.continue_free_agent_requested, "continue_free_agent_requested");
    env.announce_on(paper.new_manager_requested, "new_manager_requested");
    env.announce_on(paper.codex_requested, "codex_requested");
    // The book of endings opens over the paper, as in the game.
    auto& codex = env.column.add<CodexModal>(env.screens);
    GameManager* rules = &env.rules;
    codex.set_diary_source([rules] { return rules->career_story_log().to_vector(); });
    CodexModal* book = &codex;
    env.connections.push_back(paper.codex_requested.connect([book] { book->open_modal(CodexModal::Tab::endings); }));
    paper.show_ending(r.ending, r.summary, r.is_new);
}

// The codex --------------------------------------------------------------------------

// One coach's career played with random answers until a dismissal or the
// end of `seasons` seasons; returns its diary, newest first.
std::vector<StoryLogEntry> play_career(SceneEnv& env, const char* first, const char* club, int seasons) {
    env.rules.create_manager(first, "Yıldırım", "counter");
    env.rules.sign_club(club);
    for (int guard = 0; guard < 2000; ++guard) {
        const Phase p = env.rules.phase();
        if (p == Phase::chapter_splash) env.rules.proceed_after_chapter_splash();
        else if (p == Phase::card) env.rules.commit_choice(env.random.real() < 0.5 ? Side::left : Side::right);
        else if (p == Phase::season_report && env.rules.get_hud_snapshot().season < seasons)
            env.rules.continue_at_current_club();
        else break;
    }
    return env.rules.career_story_log().to_vector();
}

CodexModal& open_codex(SceneEnv& env, std::vector<StoryLogEntry> diary, const char* tab) {
    auto& codex = env.column.add<CodexModal>(env.screens);
    auto shared = std::make_shared<std::vector<StoryLogEntry>>(std::move(diary));
    codex.set_diary_source([shared] { return *shared; });
    codex.open_modal(CodexModal::tab_named(tab));
    return codex;
}

// Everything a profile can hold: every trophy, all eight endings (the four
// highs only a stored profile can carry) and every character met.
void fill_profile(SceneEnv& env) {
    SaveManager& p = env.profile;
    for (const Trophy& t : env.content.TROPHIES()) p.unlock_trophy(t.id);
    for (const Ending& e : env.content.ENDINGS()) p.record_run_end(0, 0, 0, e.id);
    for (const Character& c : env.content.CHARACTERS()) p.record_card_played(c.id);
    p.record_run_end(412, 14, 61, "");
}

// The update dialog ---------------------------------------------------------------------

// What an update scene runs on: a loopback server with a real patch pack,
// the update service on it and the dialog. A node of the scene's tree, so it
// goes when the tree is cleared, while the services it was built with live.
class UpdateSceneHost final : public Node {
public:
    static constexpr std::int64_t PATCH_SIZE = 3407872;

    explicit UpdateSceneHost(SceneEnv& env)
        : Node("UpdateSceneHost"),
          work_(fs::temp_directory_path() / ("veldar_update_scene_" + std::to_string(::getpid()))),
          server_(work_ / "server"),
          mounter_(ResourceFS::instance()),
          browser_(system_browser_) {
        std::error_code ec;
        fs::remove_all(work_ / "data", ec);
        pack_ = make_pack();
        server_.set_patch(pack_, {});
        UpdateSettings s;
        s.data_dir = work_ / "data";
        s.server_url = server_.base();
        s.first_check_delay = 1e9;  // the scene checks by itself
        s.public_key = server_.public_key();
        s.warn = [](const std::string&) {};
        updates_ = std::make_unique<UpdateManager>(s, mounter_, browser_);
        HttpSettings http;
        http.ca_file = server_.certificate();
        updates_->start(env.tree, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));
        updates_->set_reload_hook([&env] { env.announce("apply_and_reload"); });
    }
    ~UpdateSceneHost() override {
        updates_.reset();
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    UpdateManager& updates() { return *updates_; }
    LoopbackPatchServer& server() { return server_; }
    std::string server_base() const { return server_.base(); }
    const std::string& pack() const { return pack_; }
    std::string patch_manifest(bool force, const std::string& notes) const {
        nlohmann::json m = {{"version", "1.0.1"},         {"version_code", 2},
                            {"pck_url", server_.patch_url()}, {"pck_size_bytes", pack_.size()},
                            {"pck_sha256", sha256_hex(pack_)}, {"force", force}};
        if (!notes.empty()) m["notes"] = notes;
        return m.dump();
    }

private:
    // A patch of about 3.25 MB: one replaced content file and a bulky
    // texture-sized asset, so the download takes a moment.
    std::string make_pack() const {
        const fs::path from = work_ / "pack";
        fs::create_directories(from / "assets/data");
        fs::create_directories(from / "assets/backgrounds");
        std::ofstream(from / "assets/data/patch_notes.json") << R"({"patch": "1.0.1"})";
        std::string bulk(PATCH_SIZE, '\0');
        std::uint32_t x = 2463534242u;
        for (char& ch : bulk) {  // noise, so the pack does not shrink when zipped
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            ch = static_cast<char>(x);
        }
        std::ofstream(from / "assets/backgrounds/patch_bulk.bin", std::ios::binary) << bulk;
        std::string error;
        const fs::path zip = work_ / "patch.pck";
        if (!ota::write_pack(from, zip, error)) return {};
        std::ifstream in(zip, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path work_;
    LoopbackPatchServer server_;
    ResourcePackMounter mounter_;
    SystemBrowser system_browser_;
    UrlOpenerOf<SystemBrowser> browser_;
    std::string pack_;
    std::unique_ptr<UpdateManager> updates_;
};

const std::string LONG_NOTES =
    "Bu sürümde kulüp yönetimiyle yaşanan gerilimler yeniden dengelendi: başkanın sabrı artık sezonun ilk "
    "haftalarında daha yavaş tükeniyor, ama derbi yenilgilerinin bedeli ağırlaştı. Ara transfer dönemine "
    "altı yeni kart eklendi; menajerlerin pazarlıkları ve genç oyuncuların sözleşme talepleri artık hikaye "
    "zincirlerine bağlanıyor. Kupa maçlarında penaltı atışlarının anlatımı yenilendi, tribün sesleri daha "
    "canlı ve maç sonu röportajlarında muhabirin soruları artık tabloya göre değişiyor. Kariyer defterindeki "
    "istatistikler düzeltildi ve birkaç yazım hatası giderildi. Yeni "
    "sezonda bol şans, iyi maçlar hocam!";

struct UpdateScene {
    UpdateSceneHost* host;
    UpdateModal* dialog;
};

// Starts the host and the dialog; the offer arrives through a real check of
// the manifest, which Main would answer with show_update.
UpdateScene open_update(SceneEnv& env, const std::function<std::string(const UpdateSceneHost&)>& manifest) {
    auto& host = env.tree.root().add<UpdateSceneHost>(env);
    host.server().set_manifest(manifest(host));
    auto& dialog = env.column.add<UpdateModal>(env.screens, host.updates());
    UpdateModal* d = &dialog;
    env.connections.push_back(host.updates().update_available.connect([d, &env](const PendingUpdate& u) {
        env.announce("update_available", nlohmann::json::array({u.kind, u.version}));
        d->show_update(u);
    }));
    env.connections.push_back(host.updates().check_failed.connect([&env](const std::string& reason, bool) {
        env.announce("check_failed", nlohmann::json::array({reason}));
    }));
    env.announce_on(host.updates().download_complete, "download_complete");
    env.announce_on(host.updates().download_failed, "download_failed");
    env.announce_on(dialog.closed, "closed");
    host.updates().check_for_updates(true);
    return {&host, &dialog};
}

// Presses the dialog's action once the offer has come and its entrance has
// played, as a player would.
void press_action_when_offered(SceneEnv& env, UpdateScene scene) {
    UpdateModal* d = scene.dialog;
    SceneTree* tree = &env.tree;
    env.connections.push_back(scene.host->updates().update_available.connect([d, tree](const PendingUpdate&) {
        tree->after(0.9, [d] {
            if (auto* b = d->find_as<Button>("UpdateActionButton")) b->pressed.emit();
        });
    }));
}

}  // namespace

void register_modal_scenes(DevSceneRegistry& scenes) {
    scenes.add({"gameover-new", "a new ending, the longest story, season 3 at Anadolu Kartalı", [](SceneEnv& env) {
                    env.rules.create_manager("Süleymanberk", "Karaosmanoğlu", "youth");
                    open_paper(env, dismiss(env, {"anadolu_kartali", "fans", 3, 3, 31, 5, 14}));
                }});
    scenes.add({"gameover-again", "the board's ending a second time", [](SceneEnv& env) {
                    env.rules.create_manager("Kaan", "Yücel", "possession");
                    dismiss(env, {"bogaz_gunesi", "board", 1, 2, 18, 2, 11});
                    open_paper(env, dismiss(env, {"ege_firtinasi", "board", 2, 1, 12, 3, 7}));
                }});
    scenes.add({"gameover-first-season", "let go in the summer camp of the first season", [](SceneEnv& env) {
                    env.rules.create_manager("Arda", "Turan", "high_press");
                    open_paper(env, dismiss(env, {"toros_demir", "squad", 1, 0, 6, 0, 9}));
                }});
    scenes.add({"codex-empty", "a fresh profile on the trophies", [](SceneEnv& env) {
                    open_codex(env, {}, "trophies");
                }});
    scenes.add({"codex-full", "every trophy, ending and character, on the endings", [](SceneEnv& env) {
                    auto diary = play_career(env, "Mert", "anadolu_kartali", 3);
                    fill_profile(env);
                    open_codex(env, std::move(diary), "endings");
                }});
    scenes.add({"codex-diary-long", "hundreds of diary lines from ten careers", [](SceneEnv& env) {
                    const char* clubs[] = {"bogaz_gunesi", "anadolu_kartali", "ege_firtinasi", "toros_demir"};
                    std::vector<StoryLogEntry> diary;
                    for (int i = 0; i < 10; ++i) {
                        auto one = play_career(env, "Emre", clubs[i % 4], 4);
                        diary.insert(diary.begin(), one.begin(), one.end());
                    }
                    open_codex(env, std::move(diary), "diary");
                }});
    scenes.add({"update-offer", "a content patch with release notes of 600 characters", [](SceneEnv& env) {
                    open_update(env, [](const UpdateSceneHost& h) { return h.patch_manifest(false, LONG_NOTES); });
                }});
    scenes.add({"update-forced", "a patch the player may not put off", [](SceneEnv& env) {
                    open_update(env, [](const UpdateSceneHost& h) {
                        return h.patch_manifest(true, "Kritik düzeltme: sezon sonu karnesinde puanların yanlış "
                                                      "sayılmasına yol açan hata giderildi. Bu güncelleme zorunludur.");
                    });
                }});
    scenes.add({"update-apk", "a newer application, sent to its download page", [](SceneEnv& env) {
                    open_update(env, [](const UpdateSceneHost& h) {
                        return nlohmann::json({{"version", "2.0.0"},
                                               {"version_code", 20},
                                               {"min_apk_version_code", 2},
                                               {"apk_url", h.server_base() + "/"},
                                               {"apk_size_bytes", 48234496},
                                               {"notes", "Yeni sezon motoru ve baştan yazılmış maç günü. Bu sürüm "
                                                         "yeni bir uygulama gerektiriyor."}})
                            .dump();
                    });
                }});
    scenes.add({"update-progress", "the patch downloading slowly from the loopback server", [](SceneEnv& env) {
                    UpdateScene s = open_update(env, [](const UpdateSceneHost& h) { return h.patch_manifest(false, ""); });
                    s.host->server().set_patch(s.host->pack(), {.bytes_per_second = 150 * 1024, .cut_after = 0});
                    press_action_when_offered(env, s);
                }});
    scenes.add({"update-failed", "the connection drops part-way through the patch", [](SceneEnv& env) {
                    UpdateScene s = open_update(env, [](const UpdateSceneHost& h) { return h.patch_manifest(false, ""); });
                    s.host->server().set_patch(s.host->pack(), {.bytes_per_second = 1400 * 1024,
                                                                .cut_after = s.host->pack().size() * 45 / 100});
                    press_action_when_offered(env, s);
                }});
}

}  // namespace veldar
