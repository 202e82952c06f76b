#pragma once
// A real HTTPS update server on 127.0.0.1 for the update dialog's scenes:
// it serves a manifest and a patch pack under a certificate made in memory
// when it starts (an EC key for 127.0.0.1 and localhost, valid for a day),
// and writes that certificate where the scene's HTTP clients can trust it.
// The pack can be sent slowly, so a progress bar has time to move, or be
// cut off part-way, so the download fails after some progress. Manifests are
// signed with the development test key (keys/test-update.key), as the studio
// signs its own.
//
//   LoopbackPatchServer server(work_dir);
//   server.set_manifest(R"({"version": "1.0.1", ...})");   // signed; a day's expiry unless it names one
//   settings.public_key = server.public_key();
//   server.set_patch(pack_bytes, {.bytes_per_second = 160 * 1024, .cut_after = 0});
//   settings.server_url = server.base();   // https://127.0.0.1:PORT

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "updates/ManifestSignature.h"

namespace httplib {
class SSLServer;
}

namespace veldar {

class LoopbackPatchServer {
public:
    struct Pace {
        std::size_t bytes_per_second = 0;  // 0: as fast as the socket goes
        std::size_t cut_after = 0;         // > 0: the connection drops after this many bytes
    };
    static constexpr const char* PATCH_PATH = "/files/patch.pck";

    // Starts at once; ok() tells whether it is listening.
    explicit LoopbackPatchServer(const std::filesystem::path& work_dir);
    ~LoopbackPatchServer();
    LoopbackPatchServer(const LoopbackPatchServer&) = delete;
    LoopbackPatchServer& operator=(const LoopbackPatchServer&) = delete;

    bool ok() const { return port_ > 0; }
    std::string base() const;
    std::string patch_url() const { return base() + PATCH_PATH; }
    // The PEM certificate a client has to trust.
    const std::filesystem::path& certificate() const { return cert_file_; }

    // Requests answered so far, of any path (a test that expects none sees 0).
    int requests() const { return requests_; }

    // The manifest and its signature from now on. A JSON object without
    // `expires` is given one a day ahead.
    void set_manifest(std::string json);
    const Ed25519PublicKey& public_key() const { return public_key_; }
    void set_patch(std::string bytes, Pace pace);

private:
    std::filesystem::path cert_file_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::string manifest_;
    std::string signature_;
    Ed25519PublicKey public_key_{};
    std::shared_ptr<const std::string> patch_;
    Pace pace_;
};

}  // namespace veldar
