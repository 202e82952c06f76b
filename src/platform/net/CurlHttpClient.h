#pragma once
// The HTTP client on libcurl. Certificates are always verified (the system's
// store, plus an extra CA file for a private server); redirects are followed
// by the client itself, at most five, each checked with is_permitted_url and
// never from https down to plain http (a loopback address included).

#include <memory>

#include "platform/net/HttpClient.h"

namespace veldar {

struct HttpSettings {
    // An extra certificate authority bundle (PEM); empty: the system's store.
    std::filesystem::path ca_file;
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpSettings settings = {});
    // Aborts a running transfer and waits for its thread.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void set_timeout(double seconds) override;
    void set_limits(const HttpLimits& limits) override { limits_ = limits; }
    void set_download_file(const std::filesystem::path& file) override;
    int request(const std::string& url, const std::vector<std::string>& headers) override;
    bool is_busy() const override;
    std::int64_t downloaded_bytes() const override;
    std::int64_t body_size() const override;
    void poll() override;

private:
    struct Transfer;
    HttpSettings settings_;
    double timeout_ = 30.0;
    HttpLimits limits_;
    std::filesystem::path download_file_;
    std::unique_ptr<Transfer> transfer_;
    std::int64_t last_received_ = 0;
    std::int64_t last_announced_ = -1;
};

}  // namespace veldar
