#pragma once
// The update service. At construction it mounts a patch stored by an earlier
// run, when the patch still belongs to this build and matches its recorded
// digest. Once running it checks the update server's manifest (automatically
// 1.6 s after start, or when asked), and either downloads, verifies, stores
// and mounts a content patch ("pck"), or sends the player to the download page
// of a newer base application ("apk"). A manifest is read only once its
// signature, expiry and age pass (ManifestTrust.h). One per process.
//
//   UpdateManager updates(settings, resource_fs, browser);      // start-up mount
//   updates.start(tree, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));
//   auto c = updates.update_available.connect([](const PendingUpdate& u) { ... });
//
// Every read from the server is bounded (updates/UpdateLimits.h), and a
// start removes a download an earlier run left unfinished.
//
// Everything runs on the main thread; only the transfers run on the HTTP
// clients' own threads. Time advances only with the scene tree's frames: the
// first check is one of its timers, and finished transfers and progress are
// taken at each frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "platform/SceneTree.h"
#include "platform/Timers.h"
#include "platform/net/HttpClient.h"
#include "updates/ManifestSignature.h"
#include "updates/PackMounter.h"
#include "updates/PendingUpdate.h"
#include "updates/UrlOpener.h"

namespace veldar {

struct UpdateSettings {
    // The per-user data directory; the patch files live in its "updates".
    std::filesystem::path data_dir;
    // Scheme and host of the update server, without the path ("https://host").
    std::string server_url;
    double manifest_timeout = 12.0;
    double download_timeout = 120.0;
    double first_check_delay = 1.6;
    // The player's switch: when off, no request is made until a manual check.
    bool auto_check = true;
    // Seconds since the Unix epoch, UTC; the system clock when empty. Also
    // what a manifest's expiry is judged by.
    std::function<std::int64_t()> unix_time;
    // The key manifests must be signed with; the build's when empty.
    std::optional<Ed25519PublicKey> public_key;
    // Where start-up warnings go; standard error when empty.
    std::function<void(const std::string&)> warn;
};

// The build's update server (the VELDAR_UPDATE_SERVER build setting).
std::string default_update_server();

// Run-time overrides: "--update-server URL" and "--update-ca FILE" (an extra
// certificate authority for a private server). The build's server when none
// is given.
struct UpdateOverrides {
    std::string server_url;
    std::filesystem::path ca_file;
};
// Takes the two options out of args (the arguments the platform did not
// consume), so that what is left can be checked for unknown ones.
UpdateOverrides take_update_overrides(std::vector<std::string>& args);

class UpdateManager {
public:
    static constexpr const char* APP_VERSION = "1.0.0";
    static constexpr int APP_VERSION_CODE = 1;
    static constexpr double PROGRESS_INTERVAL = 0.08;

    // Mounts the stored patch if it is still good; clears it if it is stale.
    // mounter and opener must outlive this.
    UpdateManager(UpdateSettings settings, PackMounter& mounter, UrlOpener& opener);
    ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Starts running on the tree's frames: takes the manifest and download
    // clients (their time-outs are set here) and arms the first automatic
    // check. The tree must outlive this.
    void start(SceneTree& tree, std::unique_ptr<HttpClient> manifest_client,
               std::unique_ptr<HttpClient> download_client);

    // A manual call while a check is out makes that check's answer manual;
    // a call during a download does nothing, and so does an automatic one
    // while the player has turned the automatic check off.
    void check_for_updates(bool manual = false);
    // The player's switch, from now on (turning it off drops a first check
    // not yet made).
    void set_auto_check(bool on);
    bool auto_check() const { return settings_.auto_check; }
    void start_update();
    // The mounted patch's content was refused by the game (a table or a card
    // that does not load): unmounts and deletes it, so this run and the next
    // go on with the packaged content and version. Warns with `why`.
    void refuse_patch(const std::string& why);
    // Rebuilds the main screen through the hook the root screen registers.
    void apply_and_reload();
    void set_reload_hook(std::function<void()> hook) { reload_hook_ = std::move(hook); }

    // "v1.0.0", or "v1.0.3 (OTA)" while a patch is mounted.
    std::string get_display_version() const;
    static std::string format_bytes(std::int64_t bytes);

    const std::string& active_version() const { return active_version_; }
    int active_version_code() const { return active_version_code_; }
    bool is_patch_loaded() const { return is_patch_loaded_; }
    bool is_checking() const { return is_checking_; }
    bool is_downloading() const { return is_downloading_; }
    const std::optional<PendingUpdate>& pending_update() const { return pending_update_; }

    std::string manifest_url() const;
    std::string fallback_page() const;
    std::filesystem::path updates_dir() const;
    std::filesystem::path patch_path() const;
    std::filesystem::path temp_path() const;
    std::filesystem::path meta_path() const;
    // The version code of the last manifest accepted, which a later one may not go below.
    std::filesystem::path accepted_manifest_path() const;

    Signal<PendingUpdate> update_available;
    // The running version's name and the check's manual flag.
    Signal<std::string, bool> no_update;
    // A message for the player and the check's manual flag.
    Signal<std::string, bool> check_failed;
    // Bytes received, total bytes (0 or less when unknown), ratio 0..1.
    Signal<std::int64_t, std::int64_t, double> download_progress;
    // "pck" or "apk", and the version name.
    Signal<std::string, std::string> download_complete;
    // A message for the player.
    Signal<std::string> download_failed;

private:
    // Per frame: dt in seconds. Delivers finished transfers, reports progress.
    void step(double dt);
    void run_first_check_when_drawn();
    void remove_stale_download();
    void mount_stored_patch();
    void clear_local_patch();
    void on_manifest_completed(const HttpResult& result);
    void on_signature_completed(const HttpResult& result);
    void read_manifest(const std::string& body, bool manual);
    void on_download_completed(const HttpResult& result);
    void report_progress();
    void warn(const std::string& message) const;
    std::int64_t unix_now() const;

    UpdateSettings settings_;
    PackMounter& mounter_;
    UrlOpener& opener_;
    std::unique_ptr<HttpClient> manifest_client_;
    std::unique_ptr<HttpClient> download_client_;
    Connection manifest_connection_;
    Connection download_connection_;
    Connection frame_connection_;
    TimerRef first_check_;
    SceneTree* tree_ = nullptr;
    bool first_check_due_ = false;
    std::function<void()> reload_hook_;

    std::string active_version_ = APP_VERSION;
    int active_version_code_ = APP_VERSION_CODE;
    bool is_patch_loaded_ = false;
    bool is_checking_ = false;
    bool is_downloading_ = false;
    bool manual_check_ = false;
    // The manifest's body while its signature file is fetched.
    bool awaiting_signature_ = false;
    std::string manifest_body_;
    std::optional<PendingUpdate> pending_update_;
    // The offer being downloaded: a check that ends meanwhile may replace
    // pending_update_, but the file must be judged by the record it came from.
    PendingUpdate download_offer_;

    double clock_ = 0.0;  // seconds of frames since start()
    double last_progress_time_ = 0.0;
};

}  // namespace veldar
