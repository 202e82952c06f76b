// The update manifest and the stored patch's metadata: any body the server
// sends ends a check with exactly one event, and any metadata file either
// mounts the patch or leaves the game on its packaged resources. The body is
// signed with the test key, so that it reaches everything past the signature.
#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/SceneTree.h"
#include "updates/ManifestSigning.h"
#include "updates/UpdateManager.h"

using namespace veldar;

namespace {

class AnsweringClient final : public HttpClient {
public:
    void set_timeout(double) override {}
    void set_download_file(const std::filesystem::path&) override {}
    int request(const std::string& url, const std::vector<std::string>&) override {
        pending = true;
        signature_asked = url.find(".sig?") != std::string::npos;
        return 0;
    }
    bool is_busy() const override { return pending; }
    std::int64_t downloaded_bytes() const override { return static_cast<std::int64_t>(body.size()); }
    std::int64_t body_size() const override { return -1; }
    void poll() override {
        if (!pending) return;
        pending = false;
        HttpResult r;
        r.transfer_ok = true;
        r.status = 200;
        r.body = signature_asked ? signature : body;
        request_completed.emit(r);
    }
    bool pending = false;
    bool signature_asked = false;
    std::string body;
    std::string signature;
};

class AnyMounter final : public PackMounter {
public:
    bool mount_pack(const std::filesystem::path&) override { return true; }
    void unmount_pack(const std::filesystem::path&) override {}
};

class NoBrowser final : public UrlOpener {
public:
    bool open_url(const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto dir = fuzz::scratch_dir("manifest");
    static AnyMounter mounter;
    static NoBrowser browser;
    const std::string input(fuzz::as_text(data, size));

    // The same bytes as the metadata of a stored patch.
    std::filesystem::create_directories(dir / "updates");
    std::ofstream(dir / "updates" / "patch.pck", std::ios::binary | std::ios::trunc) << "pack";
    std::ofstream(dir / "updates" / "patch_meta.json", std::ios::binary | std::ios::trunc) << input;
    UpdateSettings settings;
    settings.data_dir = dir;
    settings.server_url = "https://updates.example";
    settings.unix_time = [] { return std::int64_t{1767052800}; };
    settings.warn = [](const std::string&) {};
    static const auto key = [] {
        std::string error;
        return veldar::ota::public_key_of(VELDAR_TEST_UPDATE_KEY, error).value();
    }();
    settings.public_key = key;
    UpdateManager updates(settings, mounter, browser);

    SceneTree tree;
    auto manifest_client = std::make_unique<AnsweringClient>();
    manifest_client->body = input;
    std::string error;
    manifest_client->signature = veldar::ota::sign_manifest(input, VELDAR_TEST_UPDATE_KEY, error).value();
    updates.start(tree, std::move(manifest_client), std::make_unique<AnsweringClient>());
    int events = 0;
    auto a = updates.update_available.connect([&](const PendingUpdate&) { ++events; });
    auto b = updates.no_update.connect([&](const std::string&, bool) { ++events; });
    auto c = updates.check_failed.connect([&](const std::string&, bool) { ++events; });
    updates.check_for_updates(true);
    tree.step(0.016);  // the manifest
    tree.step(0.016);  // its signature
    if (events != 1 || updates.is_checking()) std::abort();
    if (updates.pending_update()) (void)UpdateManager::format_bytes(updates.pending_update()->size_bytes);
    return 0;
}
