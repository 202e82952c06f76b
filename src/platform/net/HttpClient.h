#pragma once
// One HTTP request at a time, answered on the main thread. The transfer runs on
// a worker thread of the client; the body goes into memory or straight into a
// file; the byte counters may be read from the main thread while it runs, and
// the completion is raised by poll(), which the main thread calls every frame.
//
//   client.set_timeout(12);
//   if (int code = client.request(url, {"Cache-Control: no-cache"}); code != 0) { ...cannot start... }
//   auto c = client.request_completed.connect([](const HttpResult& r) { ... });
//   ... every frame: client.poll();

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Signal.h"

namespace veldar {

// Why a transfer ended without a complete answer, where the caller can tell
// the player more than a status.
enum class HttpFailure {
    none,
    refused_address,  // a redirect to an address the client will not talk to
    cut_off,          // the connection closed before the announced body was in
    untrusted_certificate,  // the server's certificate is not one the client trusts
    timed_out,        // the whole time-out, no first byte in time, or below the minimum rate
    disk_full,        // the body could not be written: no space left (or over quota)
    too_large,        // the body passed the client's size limit
    other,            // refused, another TLS fault, a write error, too many redirects
};

// Bounds on the requests of a client; 0 (or less) leaves a bound off.
struct HttpLimits {
    std::int64_t max_body_bytes = 0;    // the transfer stops once the body passes this
    double first_byte_seconds = 0;      // no body byte within this long: timed out
    std::int64_t min_bytes_per_second = 0;  // ...or below this rate for min_rate_seconds
    double min_rate_seconds = 0;
};

struct HttpResult {
    // False when no complete answer arrived: refused, time-out, TLS failure,
    // a write error, a forbidden redirect.
    bool transfer_ok = false;
    // The last HTTP status received; 0 when no answer came.
    int status = 0;
    // The client's error code; 0 with a complete transfer.
    int error_code = 0;
    HttpFailure failure = HttpFailure::none;
    // The body, when it was not streamed into a file.
    std::string body;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Bounds the whole of each later request, redirects included, in seconds.
    virtual void set_timeout(double seconds) = 0;
    // Bounds later requests (size, first byte, rate).
    virtual void set_limits(const HttpLimits& limits) = 0;
    // Streams the body of later requests into this file (created or replaced
    // when a request starts); an empty path keeps the body in memory.
    virtual void set_download_file(const std::filesystem::path& file) = 0;
    // Starts a request with extra header lines ("Name: value"). Returns 0 when
    // it started, else the client's error code, and then nothing is raised.
    virtual int request(const std::string& url, const std::vector<std::string>& headers) = 0;
    virtual bool is_busy() const = 0;

    // Body bytes received so far by the running or last request.
    virtual std::int64_t downloaded_bytes() const = 0;
    // The body length the server announced; -1 while unknown.
    virtual std::int64_t body_size() const = 0;

    // Main thread: raises request_completed once the transfer has ended.
    virtual void poll() = 0;

    Signal<HttpResult> request_completed;
};

// The addresses the client will talk to: https anywhere, and plain http only
// to a loopback host for local servers: "localhost", or a host that parses as
// an address in 127.0.0.0/8 or as ::1 (in any spelling the resolver accepts:
// 127.1, 0x7f000001, 2130706433, [0:0:0:0:0:0:0:1], [::ffff:127.0.0.1]).
bool is_permitted_url(const std::string& url);

}  // namespace veldar
