// The update manifest and the stored patch's metadata: any body the server
// sends ends a check with exactly one event, and any metadata file either
// mounts the patch or leaves the game on its packaged resources. The body is
// signed with the test key, so that it reaches everything past the signature.
#include <cstdlib>
#include <fstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "updates/UpdateLimits.h"
#include "platform/SceneTree.h"
#include "updates/ManifestSigning.h"
#include "updates/UpdateManager.h"

using namespace veldar;

namespace {

class AnsweringClient final : public HttpClient {
public:
    void set_timeout(double) override {}
    // As the real clients do: a body past the limit is no answer.
    void set_limits(const HttpLimits& limits) override { max_body = limits.max_body_bytes; }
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
        r.status = 200;
        const std::string& answer = signature_asked ? signature : body;
        if (max_body > 0 && static_cast<std::int64_t>(answer.size()) > max_body) {
            r.failure = HttpFailure::too_large;
        } else {
            r.transfer_ok = true;
            r.body = answer;
        }
        request_completed.emit(r);
    }
    std::int64_t max_body = 0;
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
    if (updates.pending_update()) {
        const PendingUpdate& offer = *updates.pending_update();
        (void)UpdateManager::format_bytes(offer.size_bytes);
        // Every offer is within the caps, and cut notes are still text.
        if (offer.version.size() > update_limits::MAX_VERSION_BYTES) std::abort();
        if (offer.notes.size() > update_limits::MAX_NOTES_BYTES + std::string_view("…").size()) std::abort();
    }

    // The same bytes as notes and padding around the caps: at and past the
    // notes' and the manifest's size.
    if (size > 0) {
        const std::size_t notes_size = update_limits::MAX_NOTES_BYTES - 2 + data[0] % 5;
        std::string notes;
        while (notes.size() < notes_size) notes += input.empty() ? std::string("ş") : input;
        notes.resize(notes_size);
        nlohmann::json body = {{"version", "1.0.1"}, {"version_code", 2}, {"pck_url", "https://updates.example/p.pck"},
                               {"expires", "2099-01-01T00:00:00Z"}, {"notes", notes}};
        std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (data[0] & 0x80) text += std::string(static_cast<std::size_t>(update_limits::MAX_MANIFEST_BYTES) - text.size() - 2 + data[0] % 5, ' ');
        auto sized = std::make_unique<AnsweringClient>();
        sized->body = text;
        sized->signature = veldar::ota::sign_manifest(text, VELDAR_TEST_UPDATE_KEY, error).value();
        // A folder of its own, with no stored patch and no manifest accepted before.
        static const auto sized_dir = fuzz::scratch_dir("manifest_sized");
        std::filesystem::remove_all(sized_dir / "updates");
        UpdateSettings sized_settings = settings;
        sized_settings.data_dir = sized_dir;
        SceneTree other;
        UpdateManager capped(sized_settings, mounter, browser);
        capped.start(other, std::move(sized), std::make_unique<AnsweringClient>());
        bool refused = false;
        auto d = capped.check_failed.connect([&](const std::string&, bool) { refused = true; });
        capped.check_for_updates(true);
        other.step(0.016);  // the manifest
        other.step(0.016);  // its signature
        const bool over = static_cast<std::int64_t>(text.size()) > update_limits::MAX_MANIFEST_BYTES;
        if (refused != over) std::abort();
        if (!over) {
            if (!capped.pending_update()) std::abort();
            const std::string& got = capped.pending_update()->notes;
            if (got.size() > update_limits::MAX_NOTES_BYTES + std::string_view("…").size()) std::abort();
            // The body was written as valid UTF-8, so the cut notes must be too.
            try {
                (void)nlohmann::json(got).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
            } catch (const nlohmann::json::exception&) {
                std::abort();
            }
        }
    }
    return 0;
}
