/*
 * Drives the update dialog through a real UpdateManager, with test doubles for the network, the
 * mounting of packs and the browser. An offer starts as a manifest check answered with a signed
 * body; the test then shows it in the dialog, presses the dialog's buttons and feeds the download
 * its bytes and its answer. ScriptedHttp holds an answer until a frame polls it, so finish() needs
 * a step() after it before the result can be read. The patch is a real pack, so its digest is
 * really compared with the one in the manifest.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "updates/PatchPack.h"
#include "ModalTestSupport.h"
#include "ScreenFixture.h"
#include "platform/net/HttpClient.h"
#include "updates/FileDigest.h"
#include "updates/ManifestSigning.h"
#include "ui/kit/Palette.h"
#include "ui/screens/UpdateModal.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::element;
using testing::text_of;

// An HTTP client whose answers the test hands out: request() starts, the
// test sets the byte counters, and finish() delivers the answer at the next
// frame (writing the body into the download file first).
class ScriptedHttp final : public HttpClient {
public:
    // Time-outs and limits are dropped: a transfer here ends when the test calls finish() and a
    // frame follows.
    void set_timeout(double) override {}
    void set_limits(const HttpLimits&) override {}
    // Decides where finish() puts the body: a client that was given a file writes there, one that
    // was not hands the body over in the result.
    void set_download_file(const fs::path& file) override { file_ = file; }
    int request(const std::string& url, const std::vector<std::string>&) override {
        // A refusal returns before the address is recorded or the client turns busy, so urls lists
        // just the requests that were started.
        if (refuse_code) return refuse_code;
        urls.push_back(url);
        busy_ = true;
        bytes = 0;
        // -1 stands for a size the server has not announced. Both counters start afresh, so a
        // retry does not begin with the bytes of the failed attempt.
        size = -1;
        return 0;
    }
    bool is_busy() const override { return busy_; }
    std::int64_t downloaded_bytes() const override { return bytes; }
    std::int64_t body_size() const override { return size; }
    void poll() override {
        // An answer given before a request has started is kept and delivered once there is one.
        if (!busy_ || !answer_) return;
        // All state is cleared before the signal is raised, because a listener may start the next
        // request from inside it. Clearing busy_ afterwards would wipe out that new request and
        // its answer would not be delivered.
        busy_ = false;
        HttpResult r = *answer_;
        answer_.reset();
        request_completed.emit(r);
    }
    void finish(int status, const std::string& body) {
        HttpResult r;
        // The transfer counts as completed whatever the status, so a 503 reaches the service as a
        // server's answer and not as a broken connection.
        r.transfer_ok = true;
        r.status = status;
        // With a file set, r.body stays empty. The temporary stream closes at the end of its
        // statement, so the file is complete before a frame can deliver the answer.
        if (file_.empty()) r.body = body;
        else std::ofstream(file_, std::ios::binary) << body;
        answer_ = r;
    }

    std::vector<std::string> urls;
    std::int64_t bytes = 0, size = -1;
    int refuse_code = 0;

private:
    fs::path file_;
    bool busy_ = false;
    std::optional<HttpResult> answer_;
};

// Every mount succeeds without loading anything, so a finished patch goes through while the
// running content stays as it was.
class NullMounter final : public PackMounter {
public:
    bool mount_pack(const fs::path&) override { return true; }
    void unmount_pack(const fs::path&) override {}
};

class RecordingBrowser final : public UrlOpener {
public:
    bool open_url(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

// A real patch pack replacing one content file, made once.
const std::string& patch_pack() {
    // Runs on the first call and keeps the bytes for the whole process, so the digest written into
    // a manifest and the body of the download come from the same pack.
    static const std::string bytes = [] {
        const fs::path dir = fs::temp_directory_path() / ("veldar_modal_pack_" + std::to_string(::getpid()));
        fs::create_directories(dir / "src/assets/data");
        std::ofstream(dir / "src/assets/data/tactics.json") << R"({"patched": true})";
        std::string error;
        // A throw leaves the static unset: the test that asked fails, and the next call tries
        // again instead of finding an empty pack.
        if (!ota::write_pack(dir / "src", dir / "patch.pck", error)) throw std::runtime_error(error);
        std::ifstream in(dir / "patch.pck", std::ios::binary);
        // The extra parentheses around the first argument keep this from being read as the
        // declaration of a function.
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove_all(dir);
        return out;
    }();
    return bytes;
}

class UpdateModalTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        // The process id and the test's name together give each test its own folder, so tests
        // running side by side do not share downloaded files.
        dir_ = fs::temp_directory_path() /
               ("veldar_update_modal_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder under the same name.
        fs::remove_all(dir_);
        UpdateSettings s;
        s.data_dir = dir_;
        s.server_url = "https://updates.test";
        // Far beyond the time any test steps through, so the service's own first check does not
        // mix with the checks that the tests start.
        s.first_check_delay = 1e6;
        s.warn = [](const std::string&) {};
        std::string error;
        // Derived from the same key that answer_check() signs with; if the two differed, no
        // manifest would be accepted and no offer would come.
        s.public_key = ota::public_key_of(VELDAR_TEST_UPDATE_KEY, error);
        updates_ = std::make_unique<UpdateManager>(s, mounter_, browser_);
        auto manifest = std::make_unique<ScriptedHttp>();
        auto download = std::make_unique<ScriptedHttp>();
        // Taken before the moves below, which leave both unique_ptrs empty. The fixture keeps
        // these plain pointers to steer clients it no longer owns.
        manifest_ = manifest.get();
        download_ = download.get();
        updates_->start(tree, std::move(manifest), std::move(download));
        // A reload is counted here instead of restarting anything.
        updates_->set_reload_hook([this] { ++reloads_; });
        dialog_ = &column().add<UpdateModal>(context, *updates_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The service learns of an offer the way the game does: a check of the manifest.
    void offer(const std::string& manifest_json) {
        std::optional<PendingUpdate> got;
        // Local to this call, so the whole check, signature included, has to be finished by
        // answer_check() before the function returns.
        auto c = updates_->update_available.connect([&](const PendingUpdate& u) { got = u; });
        updates_->check_for_updates(true);
        answer_check(manifest_json);
        // Guards the use of *got below. A fatal failure leaves this helper but not the test that
        // called it, which runs on.
        ASSERT_TRUE(got) << "the manifest offered nothing";
        dialog_->show_update(*got);
        run(0.7);  // past the entrance and the first moments that take no press
    }
    // The default size is 3.25 × 1048576 = 3407872 bytes, shown as 3.25 MB. It is for the texts
    // and does not follow the length of patch_pack(), while the digest does belong to those bytes.
    void offer_patch(bool force = false, std::int64_t size = 3407872, const std::string& notes = "") {
        // The notes are pasted into the JSON as they are, so they must hold no quotes or
        // backslashes. Empty notes leave the field out, which makes the dialog fall back on its
        // own text.
        offer(R"({"version": "1.0.1", "version_code": 2, "pck_url": "https://updates.test/p.pck", "pck_size_bytes": )" +
              std::to_string(size) + R"(, "pck_sha256": ")" + sha256_hex(patch_pack()) + R"(", "force": )" +
              (force ? "true" : "false") + (notes.empty() ? "" : R"(, "notes": ")" + notes + "\"") + "}");
    }
    void offer_app() {
        // Carries an app address and a minimum app code but no patch address, which makes it an
        // app offer. The size is 50 × 1048576 bytes.
        offer(R"({"version": "2.0.0", "version_code": 2, "min_apk_version_code": 2, "apk_url": "https://updates.test/app",
                  "apk_size_bytes": 52428800})");
    }
    // A check whose manifest offers nothing new empties the service's offer.
    void updates_for_test_check_nothing() {
        updates_->check_for_updates(true);
        answer_check(R"({"version": "1.0.0", "version_code": 2})");
        ASSERT_FALSE(updates_->pending_update());
    }
    // Answers a check as the studio's server does: the manifest, with an
    // expiry far off, then its signature made with the test key.
    void answer_check(const std::string& manifest_json) {
        // Puts the expiry first by dropping the opening brace: {"version": ...} becomes
        // {"expires": ..., "version": ...}. The manifest must therefore begin with its brace, with
        // no space before it, and have at least one field.
        const std::string body = R"({"expires": "2999-01-01T00:00:00Z", )" + manifest_json.substr(1);
        manifest_->finish(200, body);
        step();
        std::string error;
        // The same client serves both requests, so the step above has to deliver the manifest
        // before this second answer is set. The signature covers the body with the expiry already
        // added; value() throws if signing failed.
        manifest_->finish(200, ota::sign_manifest(body, VELDAR_TEST_UPDATE_KEY, error).value());
        step();
    }
    // Sets the bytes received and lets a progress report through.
    void receive(std::int64_t bytes, std::int64_t announced) {
        download_->bytes = bytes;
        download_->size = announced;
        run(0.1);
    }
    bool shown(const std::string& name) { return element(tree, name).is_visible_in_tree(); }
    // A cast to a reference throws when the element is not a Button, so a test stops there rather
    // than working with a null pointer.
    Button& action() { return dynamic_cast<Button&>(element(tree, "UpdateActionButton")); }

    UpdateModal& dialog() { return *dialog_; }
    ScriptedHttp* manifest_ = nullptr;
    ScriptedHttp* download_ = nullptr;
    RecordingBrowser browser_;
    int reloads_ = 0;

private:
    fs::path dir_;
    NullMounter mounter_;
    // Declared after browser_ and mounter_ and so destroyed before them: both outlive the manager
    // that was given them.
    std::unique_ptr<UpdateManager> updates_;
    UpdateModal* dialog_ = nullptr;
};

TEST_F(UpdateModalTest, PromptPresentsThePatchOffer) {
    offer_patch();
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::prompt);
    EXPECT_EQ(text_of(tree, "UpdateBadge"), "HIZLI OTA YAMA (YENİDEN KURULUM YOK)");
    EXPECT_EQ(dynamic_cast<Label&>(element(tree, "UpdateBadge")).color, COL_EMERALD);
    EXPECT_EQ(text_of(tree, "UpdateTitle"), "SÜRÜM v1.0.1 HAZIR!");
    EXPECT_EQ(text_of(tree, "UpdateComparison"), "Mevcut: v1.0.0  →  Yeni: v1.0.1  •  Boyut: 3.25 MB");
    EXPECT_EQ(text_of(tree, "UpdateNotes"), "İyileştirmeler ve yeni içerikler.");
    EXPECT_TRUE(shown("UpdateLaterButton"));
    EXPECT_EQ(action().text(), "ŞİMDİ GÜNCELLE");
    EXPECT_FALSE(action().disabled);
    EXPECT_FALSE(shown("UpdateProgress"));
    EXPECT_FALSE(shown("UpdateStatus"));
    ASSERT_FALSE(screen_sounds.calls.empty());
    EXPECT_EQ(screen_sounds.calls.back().key, "badge");
    EXPECT_DOUBLE_EQ(screen_sounds.calls.back().volume_db, -4.0);
    EXPECT_DOUBLE_EQ(screen_sounds.calls.back().pitch_scale, 1.05);
}

// Notes longer than the sheet's band grow the sheet about its centre, up to
// most of the window; past that they scroll, and never run under the buttons.
TEST_F(UpdateModalTest, LongNotesGrowTheSheetWithinTheWindowAndScrollPastThat) {
    offer_patch();
    const Rect2 band = element(tree, "UpdateSheet").rect();
    // The band starts at 294.4 and is 691.2 high, so its middle is at 294.4 + 345.6 = 640, half of
    // the 1280 column.
    EXPECT_NEAR(band.position.y, 1280 * 0.23f, 0.5f);
    EXPECT_NEAR(band.size.y, 1280 * 0.54f, 0.5f);

    std::string notes;
    // Enough text to need more than the window's height, so that growing and scrolling both come
    // into play.
    for (int i = 0; i < 120; ++i) notes += "Kupa gecelerinde tribünün sesi yeniden ayarlandı. ";
    offer_patch(false, 3407872, notes);
    run(0.3);
    const Rect2 grown = element(tree, "UpdateSheet").rect();
    EXPECT_GT(grown.size.y, band.size.y + 200);
    EXPECT_GE(grown.position.y, 0);
    EXPECT_LE(grown.end().y, 1280);
    // Growth goes equally up and down: the middle stays where it was for the short notes.
    EXPECT_NEAR(grown.position.y + grown.size.y / 2, band.position.y + band.size.y / 2, 1.0f);
    EXPECT_LE(element(tree, "UpdateNotesPanel").global_rect().end().y,
              element(tree, "UpdateActionButton").global_rect().position.y);
    EXPECT_GT(dynamic_cast<ScrollArea&>(element(tree, "UpdateNotesScroll")).max_scroll(), 0.0f);

    // Short notes again: the sheet goes back to its band.
    offer_patch();
    run(0.3);
    EXPECT_NEAR(element(tree, "UpdateSheet").rect().size.y, band.size.y, 0.5f);
}

TEST_F(UpdateModalTest, AppOfferAndForcedOffersAndAnUnknownSize) {
    offer_app();
    EXPECT_EQ(text_of(tree, "UpdateBadge"), "TAM APK GÜNCELLEMESİ GEREKLİ");
    EXPECT_EQ(dynamic_cast<Label&>(element(tree, "UpdateBadge")).color, COL_GOLD);
    EXPECT_EQ(action().text(), "YENİ APK'YI İNDİR");
    EXPECT_EQ(text_of(tree, "UpdateComparison"), "Mevcut: v1.0.0  →  Yeni: v2.0.0  •  Boyut: 50.00 MB");

    offer_patch(/*force=*/true, /*size=*/0, "Yeni kartlar");
    EXPECT_FALSE(shown("UpdateLaterButton"));
    EXPECT_EQ(text_of(tree, "UpdateComparison"), "Mevcut: v1.0.0  →  Yeni: v1.0.1  •  Boyut: Bilinmiyor");
    EXPECT_EQ(text_of(tree, "UpdateNotes"), "Yeni kartlar");
    tree.key(Key::Escape);
    run(0.3);
    EXPECT_TRUE(dialog().visible) << "a forced offer cannot be put off";
}

TEST_F(UpdateModalTest, DownloadShowsProgressMovingWithTheBytes) {
    offer_patch();
    // Drops the sound of the offer's entrance, so the list below holds what the press alone
    // caused.
    screen_sounds.calls.clear();
    const Vec2 at = testing::centre_of(tree, "UpdateActionButton");
    tree.pointer_down(at);
    tree.pointer_up(at);  // no frame yet: the first progress report comes with the next one
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::downloading);
    EXPECT_EQ(download_->urls, std::vector<std::string>{"https://updates.test/p.pck"});
    EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_ui_click"});
    EXPECT_TRUE(shown("UpdateProgress"));
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "Bağlanıyor...");
    EXPECT_FLOAT_EQ(dialog().fill_fraction(), 0.03f);
    EXPECT_FALSE(shown("UpdateLaterButton"));
    EXPECT_EQ(action().text(), "İNDİRİLİYOR...");
    EXPECT_TRUE(action().disabled);

    receive(0, 3407872);
    // Zero received bytes read as unknown, in the same words as a missing size, while the
    // percentage is still worked out from the announced total.
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "%0  •  Bilinmiyor / 3.25 MB");
    EXPECT_FLOAT_EQ(dialog().fill_fraction(), 0.03f) << "never below 3 %";
    // 1468006 / 3407872 = 0.4308, hence 43 %, and 1468006 / 1048576 = 1.40 MB.
    receive(1468006, 3407872);
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "%43  •  1.40 MB / 3.25 MB");
    EXPECT_NEAR(dialog().fill_fraction(), 0.4308f, 1e-3);
    const Rect2 track = element(tree, "UpdateProgressTrack").global_rect();
    const Rect2 fill = element(tree, "UpdateProgressFill").global_rect();
    // The fill runs inside a margin of 3 on either side. In a track 406 wide it has 400 to use, so
    // 0.4308 puts its right edge about 175 from the track's left.
    EXPECT_NEAR(fill.position.x + fill.size.x, track.position.x + 3 + 0.4308f * (track.size.x - 6), 1.5f);

    // Nothing closes the dialog and no new offer replaces it while bytes arrive.
    dialog().hide_modal();
    tree.key(Key::Escape);
    PendingUpdate other;
    other.version = "9.9.9";
    dialog().show_update(other);
    // The action is disabled while downloading; the single address counted below shows that this
    // press started no second transfer.
    click(tree, "UpdateActionButton");
    run(0.3);
    EXPECT_TRUE(dialog().visible);
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::downloading);
    EXPECT_EQ(text_of(tree, "UpdateTitle"), "SÜRÜM v1.0.1 HAZIR!");
    EXPECT_EQ(download_->urls.size(), 1u);
}

TEST_F(UpdateModalTest, DownloadWithNoKnownTotalCountsBytes) {
    offer_patch(false, 0);
    click(tree, "UpdateActionButton");
    receive(0, -1);
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "Bilinmiyor indirildi...");
    receive(512, -1);
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "512 B indirildi...");
    // With no total there is no fraction to show, so the bar stays at its least width however many
    // bytes arrive.
    EXPECT_FLOAT_EQ(dialog().fill_fraction(), 0.03f);
}

TEST_F(UpdateModalTest, FinishedPatchCanOnlyBeAppliedAndTheActionReloads) {
    offer_patch();
    click(tree, "UpdateActionButton");
    receive(patch_pack().size(), patch_pack().size());
    screen_sounds.calls.clear();
    // The very bytes whose digest the manifest named, so the check of the file passes.
    download_->finish(200, patch_pack());
    step();
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::done_pck);
    EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_trophy"});
    EXPECT_FLOAT_EQ(dialog().fill_fraction(), 1.0f);
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "%100  •  DOĞRULANDI!");
    EXPECT_EQ(text_of(tree, "UpdateTitle"), "v1.0.1 YÜKLENDİ!");
    EXPECT_EQ(action().text(), "UYGULA & YENİDEN BAŞLAT");
    EXPECT_FALSE(action().disabled);
    EXPECT_EQ(action().style_normal->bg, Color::hex("F0C14B")) << "gold";
    EXPECT_FALSE(shown("UpdateLaterButton"));
    tree.key(Key::Escape);
    run(0.3);
    EXPECT_TRUE(dialog().visible);

    screen_sounds.calls.clear();
    click(tree, "UpdateActionButton");
    // Read straight after the click, with no further wait: the reload is asked for by the press
    // and not by a closing fade.
    EXPECT_EQ(reloads_, 1);
    ASSERT_EQ(screen_sounds.calls.size(), 1u);
    EXPECT_EQ(screen_sounds.calls[0].key, "ui_select");
    EXPECT_DOUBLE_EQ(screen_sounds.calls[0].pitch_scale, 1.08);
}

TEST_F(UpdateModalTest, NextOfferAfterAPatchWearsEmeraldAgain) {
    offer_patch();
    click(tree, "UpdateActionButton");
    download_->finish(200, patch_pack());
    step();
    // Offered on top of the finished patch, with a version code above the patch's 2. No size is
    // given, which is why the comparison calls it unknown, and the current version now carries the
    // OTA mark.
    offer(R"({"version": "1.0.2", "version_code": 3, "pck_url": "https://updates.test/q.pck",
              "pck_sha256": "00"})");
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::prompt);
    EXPECT_EQ(action().text(), "ŞİMDİ GÜNCELLE");
    // The finished patch had turned the button gold; the style must be set again for every offer
    // or that colour would stay.
    EXPECT_EQ(action().style_normal->bg, Color::hex("27B874"));
    EXPECT_EQ(text_of(tree, "UpdateComparison"), "Mevcut: v1.0.1 (OTA)  →  Yeni: v1.0.2  •  Boyut: Bilinmiyor");
    EXPECT_FALSE(shown("UpdateProgress"));
}

TEST_F(UpdateModalTest, AppUpdateOpensTheBrowserAndTheActionCloses) {
    offer_app();
    screen_sounds.calls.clear();
    click(tree, "UpdateActionButton");
    EXPECT_EQ(browser_.urls, std::vector<std::string>{"https://updates.test/app"});
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::done_apk);
    // Both sounds come from one press: the app route passes the address to the browser and has no
    // transfer to wait for.
    EXPECT_EQ(screen_sounds.operations(), (std::vector<std::string>{"play_ui_click", "play_trophy"}));
    EXPECT_TRUE(shown("UpdateStatus"));
    EXPECT_EQ(text_of(tree, "UpdateStatus"), "Tarayıcı açıldı. Yeni APK'yı indirip üstüne kurabilirsin.");
    EXPECT_EQ(dynamic_cast<Label&>(element(tree, "UpdateStatus")).color, Color::hex("8EF5BF"));
    EXPECT_EQ(text_of(tree, "UpdateProgressText"), "Bağlanıyor...");
    EXPECT_FALSE(shown("UpdateLaterButton"));
    EXPECT_EQ(action().text(), "TAMAM");
    // The same button has changed its job: its first press opened the browser, this one closes the
    // dialog.
    click(tree, "UpdateActionButton");
    run(0.3);
    EXPECT_FALSE(dialog().visible);
    EXPECT_EQ(screen_sounds.operations().back(), "play_ui_back");
}

TEST_F(UpdateModalTest, FailureAfterProgressOffersTheSameDownloadAgain) {
    // Both passes use the same dialog, so the second also shows that a new offer clears the error
    // left by the first.
    for (bool force : {false, true}) {
        offer_patch(force);
        click(tree, "UpdateActionButton");
        // Some progress has to be on show before the failure, or there would be no last state for
        // the text to keep.
        receive(1468006, 3407872);
        screen_sounds.calls.clear();
        download_->finish(503, "");
        step();
        EXPECT_EQ(dialog().mode(), UpdateModal::Mode::error);
        EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_danger"});
        EXPECT_EQ(text_of(tree, "UpdateStatus"), "Yama indirilemedi (503).");
        EXPECT_EQ(dynamic_cast<Label&>(element(tree, "UpdateStatus")).color, Color::hex("FF9494"));
        EXPECT_EQ(text_of(tree, "UpdateProgressText"), "%43  •  1.40 MB / 3.25 MB") << "keeps its last state";
        EXPECT_EQ(action().text(), "TEKRAR DENE");
        EXPECT_FALSE(action().disabled);
        EXPECT_EQ(shown("UpdateLaterButton"), !force);

        click(tree, "UpdateActionButton");
        EXPECT_EQ(dialog().mode(), UpdateModal::Mode::downloading);
        EXPECT_FALSE(shown("UpdateStatus"));
        EXPECT_EQ(download_->urls.back(), "https://updates.test/p.pck");
        // Succeeds as a transfer but fails the comparison with the manifest's digest, so the retry
        // ends in a different message from the 503.
        download_->finish(200, "not the patch");
        step();
        EXPECT_EQ(text_of(tree, "UpdateStatus"), "Dosya doğrulama (SHA256) başarısız.");
        EXPECT_EQ(shown("UpdateLaterButton"), !force) << "a forced offer leaves only the retry";
    }
    // Two passes with a first attempt and a retry each: 2 × 2 = 4 requests.
    EXPECT_EQ(download_->urls.size(), 4u);
}

TEST_F(UpdateModalTest, SecondOfferWhileOpenStartsAgainAtThePrompt) {
    offer_patch();
    click(tree, "UpdateActionButton");
    download_->finish(404, "");
    step();
    ASSERT_EQ(dialog().mode(), UpdateModal::Mode::error);
    // Arrives while the error is still on show and is forced, so the later button that the earlier
    // offer had must go as well.
    offer(R"({"version": "1.0.5", "version_code": 6, "pck_url": "https://updates.test/r.pck", "force": true})");
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::prompt);
    EXPECT_EQ(text_of(tree, "UpdateTitle"), "SÜRÜM v1.0.5 HAZIR!");
    EXPECT_FALSE(shown("UpdateStatus"));
    EXPECT_FALSE(shown("UpdateProgress"));
    EXPECT_FALSE(shown("UpdateLaterButton"));
    EXPECT_EQ(action().text(), "ŞİMDİ GÜNCELLE");
    EXPECT_EQ(dialog().current_info().version, "1.0.5");
}

TEST_F(UpdateModalTest, StartThatTheServiceRefusesEndsInAnError) {
    offer_patch();
    // A later check found nothing new, so the service holds no offer any more.
    updates_for_test_check_nothing();
    // The dialog still shows the offer it was given, so the button can be pressed; the refusal
    // comes from the service and has to turn into an error instead of an endless download.
    click(tree, "UpdateActionButton");
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::error);
    EXPECT_EQ(text_of(tree, "UpdateStatus"), UpdateModal::STALE_OFFER);
    EXPECT_TRUE(shown("UpdateLaterButton"));

    // A request the client cannot start is the service's own failure.
    offer_patch();
    // Set on the download client alone and after the offer, so the manifest check before it still
    // works. The code comes back in the message.
    download_->refuse_code = 7;
    click(tree, "UpdateActionButton");
    EXPECT_EQ(dialog().mode(), UpdateModal::Mode::error);
    EXPECT_EQ(text_of(tree, "UpdateStatus"), "İndirme başlatılamadı (kod 7).");
}

TEST_F(UpdateModalTest, LaterButtonAndEscapeCloseTheOffer) {
    for (bool by_key : {false, true}) {
        // On the second pass this opens a dialog that the first pass closed, so closing must leave
        // it fit for another offer.
        offer_patch();
        screen_sounds.calls.clear();
        if (by_key) tree.key(Key::Escape);
        else click(tree, "UpdateLaterButton");
        run(0.3);
        EXPECT_FALSE(dialog().visible);
        EXPECT_EQ(screen_sounds.operations(), std::vector<std::string>{"play_ui_back"});
    }
}

TEST_F(UpdateModalTest, DimmerTakesEveryPressBesideTheSheet) {
    auto& beneath = tree.root().add<Button>("Beneath", "ALTTA");
    beneath.set_rect(0, 0, 720, 1280);
    // Moved to the first place among the root's children, under the column. Left last, it would
    // lie above the dialog and take the presses itself.
    tree.root().move_child(beneath, 0);
    int presses = 0;
    auto c = beneath.pressed.connect([&] { ++presses; });
    offer_patch();
    // This point and the next are near opposite corners, well outside the sheet, which with short
    // notes spans about y 294 to 986.
    testing::click_at(tree, {20, 20});
    testing::click_at(tree, {700, 1260});
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(dialog().visible) << "pressing the dimmer does not put the offer off";
}

}  // namespace
}  // namespace veldar
