/*
 * Finds, checks, stores and mounts content patches, with every step driven by frame ticks and HTTP
 * completion signals. A check runs as two requests on one client, the manifest and then its
 * signature, and only a trusted body becomes a pending offer. Accepting a pack offer streams it to
 * a temporary file, which must pass the digest and content checks before it replaces the stored
 * patch and is mounted. The metadata written beside the patch is what the next construction reads
 * to decide whether that file may be mounted again. The checking and downloading flags keep a
 * second transfer from starting on a busy client, so handlers drop them before they emit a result.
 */
#include "updates/UpdateManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>

#include "updates/FileDigest.h"
#include "updates/ManifestTrust.h"
#include "updates/PackCheck.h"
#include "updates/UpdateLimits.h"
#include "content/StoredJson.h"

#ifndef VELDAR_UPDATE_SERVER
#define VELDAR_UPDATE_SERVER "https://updates.veldar.example"
#endif

namespace veldar {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using stored::flag;
using stored::text;
using stored::whole;
using stored::whole_int;

// A digest as given by a person: blanks around it and either case.
std::string normalise_digest(const std::string& digest) {
    // Input that is empty or all blanks comes back as an empty string, which both digest
    // comparisons treat as a failure. Otherwise " AB12\n" becomes "ab12", ready to compare with
    // the hex of a hashed file.
    const auto first = digest.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = digest.find_last_not_of(" \t\r\n\f\v");
    std::string out = digest.substr(first, last - first + 1);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_web_address(const std::string& url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return starts("https://") || starts("http://");
}

std::string utc_timestamp(std::int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    // The reentrant form fills our own struct rather than a shared static one. Years count from
    // 1900 and months from 0, hence the additions below: 0 seconds gives "1970-01-01T00:00:00",
    // with no zone suffix.
    gmtime_r(&t, &tm);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return out;
}

std::string fixed(double value, int decimals) {
    char out[64];
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library has no floating-point to_chars; its
    // printf never follows a locale.
    const int n = std::snprintf(out, sizeof out, "%.*f", decimals, value);
    // snprintf returns the length it wanted to write, which can exceed the buffer, so it is held
    // to the 63 characters that fit before the terminator; a negative result gives an empty
    // string.
    return std::string(out, n > 0 ? static_cast<std::size_t>(std::min(n, 63)) : 0);
#else
    // to_chars ignores the locale, so the decimal separator is a point everywhere. It writes no
    // terminator, which is why the string is built from the end pointer.
    const auto r = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, decimals);
    return std::string(out, r.ptr);
#endif
}

// Notes past the cap, cut on a character boundary, with an ellipsis.
std::string capped_notes(std::string notes) {
    if (notes.size() <= update_limits::MAX_NOTES_BYTES) return notes;
    // Continuation bytes in UTF-8 have the form 10xxxxxx. If the first byte past the cap is one,
    // the cut would split a character, so it moves back to that character's lead byte and drops
    // the character whole. The index is valid because the notes are longer than the cap here.
    std::size_t end = update_limits::MAX_NOTES_BYTES;
    while (end > 0 && (static_cast<unsigned char>(notes[end]) & 0xC0) == 0x80) --end;
    notes.resize(end);
    // The ellipsis is added after the cut, so the result can be slightly longer than the cap
    // itself.
    return notes + "…";
}

// The player's words for a transfer that ended for a known cause; empty when
// the cause has no words of its own (the caller's message stands).
std::string transfer_cause_text(HttpFailure failure, bool download) {
    // The download flag picks the wording for causes that both kinds of transfer share. A
    // timed-out check gives an empty string on purpose, so the caller falls back to its message
    // with the status number.
    switch (failure) {
    case HttpFailure::untrusted_certificate: return "Sunucunun sertifikası güvenilir değil.";
    case HttpFailure::timed_out: return download ? "Sunucu zamanında yanıt vermedi; indirme durduruldu." : "";
    case HttpFailure::disk_full: return "Diskte yer kalmadı; yama kaydedilemedi.";
    case HttpFailure::too_large:
        return download ? "Yama dosyası bildirilenden büyük; indirme durduruldu." : "Sürüm bilgisi çok büyük.";
    default: return "";
    }
}

// The metadata file is a few hundred bytes; anything past this is not one.
constexpr std::size_t MAX_META_BYTES = 64 * 1024;

// Reports an oversized file separately from other failures, because the caller deletes the patch
// for the first and merely skips mounting for the rest.
std::optional<nlohmann::ordered_json> read_meta_file(const fs::path& file, bool& too_large) {
    const auto read = stored::read_regular_file(file, MAX_META_BYTES);
    too_large = read.status == stored::FileRead::too_large;
    if (read.status != stored::FileRead::ok) return std::nullopt;
    return stored::parse_object(read.text);
}

}  // namespace

std::string default_update_server() { return VELDAR_UPDATE_SERVER; }

UpdateOverrides take_update_overrides(std::vector<std::string>& args) {
    UpdateOverrides out{default_update_server(), {}};
    // Stops one short of the end, so an option standing last without a value stays in args for the
    // later check of unknown ones. If an option is repeated, its last value wins.
    for (std::size_t i = 0; i + 1 < args.size();) {
        if (args[i] == "--update-server")
            out.server_url = args[i + 1];
        else if (args[i] == "--update-ca")
            out.ca_file = args[i + 1];
        else {
            ++i;
            continue;
        }
        // Erasing the option and its value moves the next argument into position i, so the index
        // must not advance here.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    return out;
}

UpdateManager::UpdateManager(UpdateSettings settings, PackMounter& mounter, UrlOpener& opener)
    : settings_(std::move(settings)), mounter_(mounter), opener_(opener) {
    while (!settings_.server_url.empty() && settings_.server_url.back() == '/') settings_.server_url.pop_back();
    remove_stale_download();
    mount_stored_patch();
}

std::string UpdateManager::manifest_url() const { return settings_.server_url + "/ota/version.json"; }
std::string UpdateManager::fallback_page() const { return settings_.server_url + "/"; }
fs::path UpdateManager::updates_dir() const { return settings_.data_dir / "updates"; }
fs::path UpdateManager::patch_path() const { return updates_dir() / "patch.pck"; }
fs::path UpdateManager::temp_path() const { return updates_dir() / "patch.pck.tmp"; }
fs::path UpdateManager::meta_path() const { return updates_dir() / "patch_meta.json"; }
fs::path UpdateManager::accepted_manifest_path() const { return updates_dir() / "manifest_accepted.json"; }

void UpdateManager::warn(const std::string& message) const {
    if (settings_.warn)
        settings_.warn(message);
    else
        std::cerr << message << '\n';
}

std::int64_t UpdateManager::unix_now() const {
    if (settings_.unix_time) return settings_.unix_time();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void UpdateManager::remove_stale_download() {
    // No download runs before start(), and the data folder has one writer:
    // a download file now is what a killed or closed run left behind.
    std::error_code ec;
    // Looks at the entry itself and does not follow a link, so a dangling link is still found, and
    // the removal takes the link and not its target. A directory of that name is left alone.
    const auto status = fs::symlink_status(temp_path(), ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return;
    fs::remove(temp_path(), ec);
    warn("UpdateManager: Removed an unfinished download (patch.pck.tmp) left by an earlier run.");
}

void UpdateManager::mount_stored_patch() {
    std::error_code ec;
    // Both files are needed: the metadata alone has nothing to mount, and a pack alone has no
    // recorded digest to be checked against.
    if (!fs::exists(meta_path(), ec) || !fs::exists(patch_path(), ec)) return;
    bool too_large = false;
    const auto meta = read_meta_file(meta_path(), too_large);
    // Metadata no write of the game makes (a version name of kilobytes from
    // an older build) would keep its patch on disk, never usable, for good.
    if (too_large) {
        warn("UpdateManager: Stored patch has unusable metadata, clearing.");
        clear_local_patch();
        return;
    }
    if (!meta) return;

    const std::int64_t base_code = whole(*meta, "base_apk_code", 0);
    const int version_code = whole_int(*meta, "version_code", 0);
    const std::string version = text(*meta, "version", "1.0.0");
    // A patch is kept only if it was installed on this base build or a newer one and is itself
    // newer than the packaged content. With APP_VERSION_CODE at 1, a stored version_code of 1 is
    // cleared and 2 goes on. These cheap tests come before the whole pack is hashed.
    if (base_code < APP_VERSION_CODE || version_code <= APP_VERSION_CODE) {
        clear_local_patch();
        return;
    }
    if (version.size() > update_limits::MAX_VERSION_BYTES) {
        warn("UpdateManager: Stored patch has an unusable version name, clearing.");
        clear_local_patch();
        return;
    }
    const std::string recorded = normalise_digest(text(*meta, "sha256", ""));
    const auto actual = sha256_file_hex(patch_path());
    // A missing recorded digest and a file that cannot be hashed count as a mismatch, so nothing
    // is mounted without a positive match.
    if (recorded.empty() || !actual || recorded != *actual) {
        warn("UpdateManager: Local patch SHA256 mismatch, clearing stale patch.");
        clear_local_patch();
        return;
    }
    if (!mounter_.mount_pack(patch_path())) {
        warn("UpdateManager: Failed to mount patch.pck, clearing.");
        clear_local_patch();
        return;
    }
    // The active version changes only after the mount succeeded; every earlier return leaves the
    // packaged version from the member initialisers in place.
    active_version_ = version;
    active_version_code_ = version_code;
    is_patch_loaded_ = true;
}

// Deletes both files and drops the loaded flag, but neither unmounts the pack nor resets the
// active version. A caller that had a patch running must do both itself, as refuse_patch does.
void UpdateManager::clear_local_patch() {
    std::error_code ec;
    fs::remove(patch_path(), ec);
    fs::remove(meta_path(), ec);
    is_patch_loaded_ = false;
}

void UpdateManager::refuse_patch(const std::string& why) {
    if (!is_patch_loaded_) return;
    warn("UpdateManager: Patch content refused (" + why + "), clearing patch.");
    // Unmounted before the file is deleted, so the mounter is not left serving a pack whose file
    // is gone.
    mounter_.unmount_pack(patch_path());
    clear_local_patch();
    active_version_ = APP_VERSION;
    active_version_code_ = APP_VERSION_CODE;
}

UpdateManager::~UpdateManager() {
    // The timer's callback captures this object and the tree outlives it, so a timer still pending
    // must not fire after destruction.
    if (first_check_) first_check_->cancel();
}

void UpdateManager::start(SceneTree& tree, std::unique_ptr<HttpClient> manifest_client,
                          std::unique_ptr<HttpClient> download_client) {
    manifest_client_ = std::move(manifest_client);
    download_client_ = std::move(download_client);
    if (manifest_client_) {
        manifest_client_->set_timeout(settings_.manifest_timeout);
        manifest_client_->set_limits({update_limits::MAX_MANIFEST_BYTES, 0, 0, 0});
        // The manifest and its signature are read from the result's body in memory, so this client
        // gets no download file.
        manifest_client_->set_download_file({});
        manifest_connection_ = manifest_client_->request_completed.connect(
            [this](const HttpResult& result) { on_manifest_completed(result); });
    }
    if (download_client_) {
        download_client_->set_timeout(settings_.download_timeout);
        download_connection_ = download_client_->request_completed.connect(
            [this](const HttpResult& result) { on_download_completed(result); });
    }
    tree_ = &tree;
    frame_connection_ = tree.frame.connect([this](double dt) { step(dt); });
    // Calling start again replaces the earlier timer, so two first checks cannot both be pending.
    if (first_check_) first_check_->cancel();
    first_check_ = tree.after(settings_.first_check_delay, [this] {
        first_check_due_ = true;
        run_first_check_when_drawn();
    });
}

// The first frame is stepped before it is drawn; however long it was, the
// game goes online only once the player has seen the title.
void UpdateManager::run_first_check_when_drawn() {
    // Called from the timer and again on each frame, so a timer that fires too early is made up
    // for on a later frame. The due flag is cleared before the check, which makes it run once.
    if (!first_check_due_ || !tree_ || tree_->frame_count() < 2) return;
    first_check_due_ = false;
    check_for_updates(false);
}

void UpdateManager::step(double dt) {
    // A zero or negative frame time is ignored, so the clock that spaces the progress reports
    // cannot run backwards.
    if (dt > 0.0) clock_ += dt;
    run_first_check_when_drawn();
    if (manifest_client_) manifest_client_->poll();
    if (download_client_) download_client_->poll();
    // Comes after the polls: a download that finishes in this frame has already dropped its flag,
    // and no late progress follows its result.
    if (is_downloading_) report_progress();
}

void UpdateManager::set_auto_check(bool on) {
    settings_.auto_check = on;
    if (!on && first_check_) first_check_->cancel();
}

void UpdateManager::check_for_updates(bool manual) {
    if (!manual && !settings_.auto_check) return;
    // A player who asks while the automatic check is out hears its answer.
    if (is_checking_) manual_check_ = manual_check_ || manual;
    if (is_checking_ || is_downloading_) return;
    is_checking_ = true;
    manual_check_ = manual;
    // The changing time in the query, together with the no-cache header, keeps a cache on the way
    // from answering with an old manifest.
    const std::string url = manifest_url() + "?t=" + std::to_string(unix_now());
    const int code = manifest_client_ ? manifest_client_->request(url, {"Cache-Control: no-cache"}) : -1;
    if (code != 0) {
        // The flag drops before the signal, so a listener may start another check at once. Without
        // a client the code is -1 and the same failure path is taken.
        is_checking_ = false;
        check_failed.emit("Bağlantı başlatılamadı (kod " + std::to_string(code) + ").", manual);
    }
}

void UpdateManager::on_manifest_completed(const HttpResult& result) {
    // Both requests of a check complete through the same signal, so this flag tells which answer
    // has arrived. Signature results go to their own handler before the manifest's state is
    // touched.
    if (awaiting_signature_) {
        on_signature_completed(result);
        return;
    }
    is_checking_ = false;
    const bool manual = manual_check_;
    if (!result.transfer_ok || result.status < 200 || result.status > 299) {
        if (result.failure == HttpFailure::refused_address)
            check_failed.emit("Sunucu izin verilmeyen bir adrese yönlendirdi.", manual);
        else if (result.failure == HttpFailure::cut_off)
            check_failed.emit("Sürüm bilgisi yarıda kesildi.", manual);
        else if (const auto cause = transfer_cause_text(result.failure, false); !cause.empty())
            check_failed.emit(cause, manual);
        else
            check_failed.emit("Sunucuya ulaşılamadı (" + std::to_string(result.status) + ").", manual);
        return;
    }
    // The signature file next: nothing of the body is read before it is in.
    manifest_body_ = result.body;
    const std::string url = manifest_url() + ".sig?t=" + std::to_string(unix_now());
    if (const int code = manifest_client_->request(url, {"Cache-Control: no-cache"}); code != 0) {
        manifest_body_.clear();
        check_failed.emit("Bağlantı başlatılamadı (kod " + std::to_string(code) + ").", manual);
        return;
    }
    // The check counts as running again only once the signature request was accepted. From here a
    // manual call still turns the answer manual, since the signature handler reads that flag
    // afresh.
    is_checking_ = true;
    awaiting_signature_ = true;
}

void UpdateManager::on_signature_completed(const HttpResult& result) {
    is_checking_ = false;
    awaiting_signature_ = false;
    const bool manual = manual_check_;
    // The body moves to a local and the flags are reset before anything is emitted, so a listener
    // that starts a new check cannot disturb the answer being handled.
    const std::string body = std::move(manifest_body_);
    manifest_body_.clear();
    if (!result.transfer_ok) {
        const auto cause = transfer_cause_text(result.failure, false);
        check_failed.emit(cause.empty() ? "Sunucuya ulaşılamadı (" + std::to_string(result.status) + ")." : cause, manual);
        return;
    }
    // A server that has no signature answers 404: the manifest is refused as unsigned.
    const bool has_signature = result.status >= 200 && result.status <= 299;
    // The verdict covers the exact bytes received, before any JSON parsing. A configured key takes
    // the place of the build's, and the last accepted code is read from disk so that the age rule
    // also holds across restarts.
    const ManifestVerdict verdict =
        judge_manifest(body, has_signature ? std::optional<std::string_view>(result.body) : std::nullopt,
                       settings_.public_key.value_or(build_public_key()), unix_now(),
                       last_accepted_code(accepted_manifest_path()));
    if (!verdict.trusted) {
        check_failed.emit(verdict.reason, manual);
        return;
    }
    // Recorded only after the verdict, so a refused manifest cannot raise the floor that later
    // ones are held to.
    remember_accepted(accepted_manifest_path(), verdict);
    read_manifest(body, manual);
}

void UpdateManager::read_manifest(const std::string& body, bool manual) {
    const auto parsed = stored::parse_object(body);
    if (!parsed) {
        check_failed.emit("Sürüm bilgisi okunamadı.", manual);
        return;
    }
    const auto& manifest = *parsed;

    PendingUpdate offer;
    offer.version = text(manifest, "version", "1.0.0");
    offer.version_code = whole_int(manifest, "version_code", 1);
    offer.min_apk_version_code = whole_int(manifest, "min_apk_version_code", 1);
    offer.force = flag(manifest, "force", false);
    offer.notes = capped_notes(text(manifest, "notes", "İyileştirmeler ve yeni içerikler."));
    if (offer.version.size() > update_limits::MAX_VERSION_BYTES) {
        check_failed.emit("Sürüm bilgisi okunamadı.", manual);
        return;
    }
    offer.page_url = text(manifest, "page_url", fallback_page());
    const std::string pck_url = text(manifest, "pck_url", "");

    // The base application comes first: a manifest that needs a newer one gives an "apk" offer
    // even if it also names a pack. With APP_VERSION_CODE 1, a minimum of 2 leads here. With a
    // minimum of 1, a version_code of 2 gives a "pck" offer when version 1 is active and a pack
    // address is given.
    if (offer.min_apk_version_code > APP_VERSION_CODE) {
        offer.kind = "apk";
        offer.size_bytes = whole(manifest, "apk_size_bytes", 0);
        offer.url = text(manifest, "apk_url", offer.page_url);
        offer.sha256 = text(manifest, "apk_sha256", "");
    } else if (offer.version_code > active_version_code_ && !pck_url.empty()) {
        offer.kind = "pck";
        offer.size_bytes = whole(manifest, "pck_size_bytes", 0);
        offer.url = pck_url;
        offer.sha256 = text(manifest, "pck_sha256", "");
    } else {
        // An offer left from an earlier check is dropped, so start_update cannot act on something
        // the server no longer offers.
        pending_update_.reset();
        no_update.emit(active_version_, manual);
        return;
    }
    pending_update_ = offer;
    update_available.emit(offer);
}

void UpdateManager::start_update() {
    if (!pending_update_ || is_downloading_) return;
    // Works on a copy, because a listener of the signals below may run another check that replaces
    // or clears the pending offer.
    const PendingUpdate offer = *pending_update_;

    if (offer.kind == "apk") {
        // Only a web page goes to the browser; anything else the manifest
        // names is replaced by the server's own page.
        const std::string url = is_web_address(offer.url) ? offer.url : fallback_page();
        if (!opener_.open_url(url)) {
            download_failed.emit("Tarayıcı açılamadı. Adres: " + url);
            return;
        }
        // For an application offer, completion means only that the browser was opened; nothing was
        // downloaded or verified here.
        download_complete.emit("apk", offer.version);
        return;
    }

    std::error_code ec;
    fs::create_directories(updates_dir(), ec);
    // Clears the target before the transfer, so bytes of an earlier attempt cannot be taken for
    // part of this one. Errors are ignored here; a transfer that cannot be started or saved is
    // reported further on.
    fs::remove(temp_path(), ec);
    is_downloading_ = true;
    download_offer_ = offer;
    // The clock counts from start() and not from this download, so zero makes the first report due
    // as soon as the clock itself has passed one interval.
    last_progress_time_ = 0.0;
    int code = -1;
    if (download_client_) {
        download_client_->set_download_file(temp_path());
        // The cap on the body is derived from the size the manifest declares, so the limits are
        // set anew for each offer.
        download_client_->set_limits({update_limits::pack_body_cap(offer.size_bytes), update_limits::FIRST_BYTE_SECONDS,
                                      update_limits::MIN_BYTES_PER_SECOND, update_limits::MIN_RATE_SECONDS});
        code = download_client_->request(offer.url, {"Cache-Control: no-cache"});
    }
    if (code != 0) {
        is_downloading_ = false;
        download_failed.emit("İndirme başlatılamadı (kod " + std::to_string(code) + ").");
    }
}

void UpdateManager::report_progress() {
    // Limits reports to one per interval of 0.08 s: after a report at 10.00, a frame at 10.05 is
    // skipped and one at 10.10 emits.
    if (clock_ - last_progress_time_ < PROGRESS_INTERVAL) return;
    last_progress_time_ = clock_;
    const std::int64_t received = download_client_ ? download_client_->downloaded_bytes() : 0;
    std::int64_t total = download_client_ ? download_client_->body_size() : -1;
    // When the transfer gives no length, the manifest's size stands in. If that is unknown too,
    // the ratio stays 0 and there is no division; if more arrives than was declared, such as 300
    // of 200 bytes, it is held at 1.
    if (total <= 0) total = download_offer_.size_bytes;
    const double ratio =
        total > 0 ? std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0) : 0.0;
    download_progress.emit(received, total, ratio);
}

void UpdateManager::on_download_completed(const HttpResult& result) {
    // Dropped before any signal, so a listener that hears of a failure may call start_update again
    // straight away.
    is_downloading_ = false;
    std::error_code ec;
    if (!result.transfer_ok || result.status < 200 || result.status > 299) {
        fs::remove(temp_path(), ec);
        if (result.failure == HttpFailure::refused_address) {
            download_failed.emit("Yama indirilemedi: izin verilmeyen bir adrese yönlendirildi.");
        } else if (result.failure == HttpFailure::cut_off) {
            const std::int64_t received = download_client_ ? download_client_->downloaded_bytes() : 0;
            std::int64_t total = download_client_ ? download_client_->body_size() : -1;
            if (total <= 0) total = download_offer_.size_bytes;
            download_failed.emit(total > 0 ? "İndirme yarıda kesildi (" + format_bytes(received) + " / " +
                                                 format_bytes(total) + ")."
                                           : std::string("İndirme yarıda kesildi."));
        } else if (const auto cause = transfer_cause_text(result.failure, true); !cause.empty()) {
            download_failed.emit(cause);
        } else {
            download_failed.emit("Yama indirilemedi (" + std::to_string(result.status) + ").");
        }
        return;
    }
    if (!fs::exists(temp_path(), ec)) {
        download_failed.emit("İndirilen yama dosyası bulunamadı.");
        return;
    }
    const PendingUpdate& offer = download_offer_;
    const std::string expected = normalise_digest(offer.sha256);
    const auto actual = sha256_file_hex(temp_path());
    // An offer without a digest fails just like a wrong one, so a pack cannot be installed
    // unverified.
    if (expected.empty() || !actual || expected != *actual) {
        fs::remove(temp_path(), ec);
        download_failed.emit("Dosya doğrulama (SHA256) başarısız.");
        return;
    }
    // The digest says the file is the one the server meant; this says the
    // game can take it: only asset and shader paths, and a bounded size.
    if (!check_pack_file(temp_path()).ok) {
        fs::remove(temp_path(), ec);
        download_failed.emit("Yama paketi denetimi başarısız.");
        return;
    }

    fs::remove(patch_path(), ec);
    // Both paths lie in the updates folder, so this is a rename within one directory and not a
    // copy. The pack reaches its final name only after both checks have passed.
    fs::rename(temp_path(), patch_path(), ec);
    if (ec) {
        const int code = ec.value();
        std::error_code ignored;
        fs::remove(temp_path(), ignored);
        download_failed.emit("Yama dosyası kaydedilemedi (kod " + std::to_string(code) + ").");
        return;
    }

    // Copied out of the offer, so the values announced at the end stay the same even if a listener
    // starts another download and replaces download_offer_.
    const std::string version = offer.version.empty() ? active_version_ : offer.version;
    const int version_code = offer.version_code;
    {
        // Written after the rename: if the run ends in between, the new pack meets either no
        // metadata or the old digest, and the next start does not mount it. base_apk_code records
        // the build that installed it, which start-up compares with its own.
        const json meta = {
            {"base_apk_code", APP_VERSION_CODE},
            {"installed_at", utc_timestamp(unix_now())},
            {"sha256", *actual},
            {"version", version},
            {"version_code", version_code},
        };
        std::ofstream out(meta_path(), std::ios::binary | std::ios::trunc);
        if (out) out << meta.dump(1, '\t');
    }

    // A pack mounted from the same path would otherwise keep serving the old
    // file's contents.
    if (is_patch_loaded_) mounter_.unmount_pack(patch_path());
    if (!mounter_.mount_pack(patch_path())) {
        // The previous patch was already replaced on disk and unmounted, so there is nothing to
        // return to but the packaged content and version.
        clear_local_patch();
        active_version_ = APP_VERSION;
        active_version_code_ = APP_VERSION_CODE;
        download_failed.emit("İndirilen yama uygulanamadı.");
        return;
    }
    active_version_ = version;
    active_version_code_ = version_code;
    is_patch_loaded_ = true;

    // The interval may have swallowed the last report, so this one fills the bar before completion
    // is announced. The two ones are placeholders for a full ratio, not byte counts.
    download_progress.emit(1, 1, 1.0);
    download_complete.emit("pck", version);
}

void UpdateManager::apply_and_reload() {
    // Does nothing until a hook has been registered.
    if (reload_hook_) reload_hook_();
}

std::string UpdateManager::get_display_version() const {
    return "v" + active_version_ + (is_patch_loaded_ ? " (OTA)" : "");
}

std::string UpdateManager::format_bytes(std::int64_t bytes) {
    // Zero and negative sizes mean unknown and get a word in place of a number. Units step by
    // 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1572864 gives "1.50 MB".
    if (bytes <= 0) return "Bilinmiyor";
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1048576) return fixed(static_cast<double>(bytes) / 1024.0, 1) + " KB";
    return fixed(static_cast<double>(bytes) / 1048576.0, 2) + " MB";
}

}  // namespace veldar
