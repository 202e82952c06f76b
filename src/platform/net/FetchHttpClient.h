#pragma once
// The HTTP client of the browser build, on the browser's own fetch through
// Emscripten. Same events as the desktop client: one request at a time, the
// body in memory or written into a file, byte counters while it runs, the
// completion raised by poll() on the main thread. Certificates and redirects
// are the browser's business (a redirect to an address the page may not reach
// fails as a transfer); is_permitted_url still decides where a request may
// start: https, or http to a loopback host.

#include <memory>

#include "platform/net/HttpClient.h"

namespace veldar {

class FetchHttpClient final : public HttpClient {
public:
    // Error codes of request() and HttpResult::error_code.
    static constexpr int BUSY = 1, REFUSED_ADDRESS = 2, CANNOT_WRITE = 3, FAILED = 4;

    FetchHttpClient();
    // Abandons a running request; its late answer is dropped.
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void set_timeout(double seconds) override;
    void set_limits(const HttpLimits& limits) override { limits_ = limits; }
    void set_download_file(const std::filesystem::path& file) override;
    int request(const std::string& url, const std::vector<std::string>& headers) override;
    bool is_busy() const override;
    std::int64_t downloaded_bytes() const override;
    std::int64_t body_size() const override;
    void poll() override;

    struct Transfer;

private:
    double timeout_ = 30.0;
    HttpLimits limits_;
    std::filesystem::path download_file_;
    std::shared_ptr<Transfer> transfer_;
    std::int64_t last_received_ = 0;
    std::int64_t last_announced_ = -1;
};

}  // namespace veldar
