#include "dev/LoopbackPatchServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "updates/ManifestSigning.h"
#include "updates/ManifestTrust.h"

#ifndef VELDAR_TEST_UPDATE_KEY
#error "VELDAR_TEST_UPDATE_KEY names the development signing key (src/dev/CMakeLists.txt)"
#endif

namespace veldar {

namespace {

constexpr std::size_t CHUNK = 16 * 1024;

// Owns both objects and frees them on every way out; OpenSSL's free functions accept null. A copy
// would free them twice.
struct KeyAndCertificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~KeyAndCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// The certificate is passed as issuer and subject, being self-signed. X509_add_ext stores a copy,
// so ext is freed here in either case.
bool add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A self-signed certificate for the loopback address, valid for a day.
bool make_certificate(KeyAndCertificate& out) {
    out.key = EVP_EC_gen("P-256");
    out.cert = X509_new();
    if (!out.key || !out.cert) return false;
    // The field counts from 0, so 2 means X.509 version 3, which extensions require.
    X509_set_version(out.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.cert), 1);
    // Starts a minute in the past, to allow for a clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(out.cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(out.cert), 24 * 60 * 60);
    X509_set_pubkey(out.cert, out.key);
    X509_NAME* name = X509_get_subject_name(out.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(out.cert, name);
    if (!add_extension(out.cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) return false;
    if (!add_extension(out.cert, NID_basic_constraints, "critical,CA:TRUE")) return false;
    // Signing comes last because the signature covers the fields and extensions set above.
    return X509_sign(out.cert, out.key, EVP_sha256()) > 0;
}

bool write_pem(X509* cert, const std::filesystem::path& file) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const bool ok = PEM_write_X509(f, cert) == 1;
    // fclose is called first, so the file is closed even after a failed write, and a failed flush
    // counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// A failure returns early, before the thread starts; the destructor copes with a missing server
// and thread.
LoopbackPatchServer::LoopbackPatchServer(const std::filesystem::path& work_dir) {
    std::error_code ec;
    std::filesystem::create_directories(work_dir, ec);
    cert_file_ = work_dir / "loopback-cert.pem";
    KeyAndCertificate tls;
    if (!make_certificate(tls) || !write_pem(tls.cert, cert_file_)) return;
    server_ = std::make_unique<httplib::SSLServer>(tls.cert, tls.key);
    if (!server_->is_valid()) return;

    server_->set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
    std::string error;
    public_key_ = ota::public_key_of(VELDAR_TEST_UPDATE_KEY, error).value_or(Ed25519PublicKey{});
    server_->Get("/ota/version.json", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.set_content(manifest_, "application/json");
    });
    server_->Get("/ota/version.json.sig", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (signature_.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(signature_, "text/plain");
    });
    server_->Get(PATCH_PATH, [this](const httplib::Request&, httplib::Response& res) {
        // The body and pace are taken under the lock and served without it. A slow download does
        // not block set_patch and finishes with the bytes it began with.
        std::shared_ptr<const std::string> body;
        Pace pace;
        {
            std::lock_guard lock(mutex_);
            body = patch_;
            pace = pace_;
        }
        if (!body) {
            res.status = 404;
            return;
        }
        res.set_content_provider(
            body->size(), "application/octet-stream",
            [this, body, pace](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (stopping_ || (pace.cut_after > 0 && offset >= pace.cut_after)) return false;
                std::size_t n = std::min(length, CHUNK);
                // With cut_after at 20000 the chunks are 16384 and 3616 bytes; the next call
                // returns false and breaks the transfer short of the announced size.
                if (pace.cut_after > 0) n = std::min(n, pace.cut_after - offset);
                // The sleep comes before each chunk: 16384 bytes at 65536 per second wait 0.25 s.
                // Zero means no limit.
                if (pace.bytes_per_second > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(n * 1'000'000 / pace.bytes_per_second));
                return !stopping_ && sink.write(body->data() + offset, n);
            });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits at most 200 times 5 ms, about a second.
    for (int i = 0; i < 200 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

LoopbackPatchServer::~LoopbackPatchServer() {
    // Set before stop(), so that a paced download gives up at its next check and the join need not
    // wait for the rest.
    stopping_ = true;
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackPatchServer::base() const { return "https://127.0.0.1:" + std::to_string(port_); }

void LoopbackPatchServer::set_manifest(std::string json) {
    // Text that does not parse throws nothing and is signed and served as it stands. Adding the
    // expiry rewrites the JSON, so signing must follow it: the signature has to match the exact
    // bytes served.
    auto object = nlohmann::ordered_json::parse(json, nullptr, false);
    if (object.is_object() && !object.contains("expires")) {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        object["expires"] = format_utc_time(now + 24 * 60 * 60);
        json = object.dump();
    }
    std::string error;
    // A failed signing leaves an empty signature, which the .sig route answers with 404.
    std::string signature = ota::sign_manifest(json, VELDAR_TEST_UPDATE_KEY, error).value_or(std::string{});
    std::lock_guard lock(mutex_);
    manifest_ = std::move(json);
    signature_ = std::move(signature);
}

void LoopbackPatchServer::set_patch(std::string bytes, Pace pace) {
    std::lock_guard lock(mutex_);
    patch_ = std::make_shared<const std::string>(std::move(bytes));
    pace_ = pace;
}

}  // namespace veldar
