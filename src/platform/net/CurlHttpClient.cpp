/*
 * Runs one HTTP GET at a time on a worker thread and reports the outcome on the thread that polls.
 * request() checks the address, fills a Transfer and starts its run(), which goes from redirect to
 * redirect with libcurl while callbacks store the body and enforce the limits. The caller's side
 * reads only atomics while the worker runs; poll() joins the finished worker, keeps its last
 * counters and emits request_completed. libcurl is reached through the function table behind
 * curl(), and the address check needs that table as well.
 */
#include "platform/net/CurlHttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "platform/os/RuntimeLibrary.h"

namespace veldar {

namespace {

// Changes ASCII letters only, so the result doesn't depend on the locale.
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Decided on the address the host parses to, so that every spelling of a
// loopback address counts and nothing else does: a name other than
// "localhost" is never taken for one, whatever it resolves to.
bool is_loopback_host(const std::string& host) {
    const std::string h = lower(host);
    if (h == "localhost") return true;
    // A URL's IPv6 host comes in brackets, which inet_pton doesn't accept, so "[::1]" is parsed as
    // "::1".
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') {
        in6_addr v6{};
        if (::inet_pton(AF_INET6, h.substr(1, h.size() - 2).c_str(), &v6) != 1) return false;
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    // inet_aton takes the short, octal, hexadecimal and single-number forms
    // that the resolver takes.
    in_addr v4{};
    if (::inet_aton(h.c_str(), &v4) == 0) return false;
    return (ntohl(v4.s_addr) >> 24) == 127;
}

// libcurl is opened at run time: with the libraries it brings (TLS, name
// lookup, compression) it would add milliseconds to every start, while the
// first request comes seconds later. Opened, and set up, by whichever thread
// asks first; the others wait for it.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    bool ok = false;
};

CurlApi open_curl() {
    CurlApi api;
    RuntimeLibrary so("libcurl.so.4", "no HTTP");
    so.take(api.global_init, "curl_global_init");
    so.take(api.url, "curl_url");
    so.take(api.url_set, "curl_url_set");
    so.take(api.url_get, "curl_url_get");
    so.take(api.url_cleanup, "curl_url_cleanup");
    so.take(api.free, "curl_free");
    so.take(api.easy_init, "curl_easy_init");
    so.take(api.easy_setopt, "curl_easy_setopt");
    so.take(api.easy_getinfo, "curl_easy_getinfo");
    so.take(api.easy_perform, "curl_easy_perform");
    so.take(api.easy_cleanup, "curl_easy_cleanup");
    so.take(api.slist_append, "curl_slist_append");
    so.take(api.slist_free_all, "curl_slist_free_all");
    // The order matters: global_init is called through the table only when complete() has returned
    // true. When ok stays false, the other entries must not be called.
    api.ok = so.complete() && api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;  // the library stays open for the process
    return api;
}

// The static's initialisation runs once even when several threads arrive together, which is what
// makes the one-time global_init hold. A failed load is kept too and isn't tried again.
const CurlApi& curl() {
    static const CurlApi api = open_curl();
    return api;
}

// Starts opening libcurl on a worker, so that the first request finds it open.
void preload_curl() {
    // Kept until exit, whose clean-up waits for a load still running.
    static std::future<void> loading = std::async(std::launch::async, [] { curl(); });
}

}  // namespace

// Allows https to a named host and plain http to a loopback host only. It is false for everything
// when libcurl couldn't be loaded, and the call may wait for a load that is still running.
bool is_permitted_url(const std::string& url) {
    const CurlApi& api = curl();
    if (!api.ok) return false;
    CURLU* u = api.url();
    if (!u) return false;
    bool ok = false;
    // Unknown schemes are let through the parser here, and the comparison below turns them down.
    if (api.url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (api.url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            api.url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host) {
            const std::string s = lower(scheme);
            ok = s == "https" || (s == "http" && is_loopback_host(host));
        }
        // Both pointers start as null and curl_free accepts null, so this is right whichever of
        // the two lookups failed.
        api.free(scheme);
        api.free(host);
    }
    api.url_cleanup(u);
    return ok;
}

// The state of one request. request() fills the plain fields before the thread starts; from then
// on they belong to the worker until it has been joined. Only the atomics may be touched from the
// other side in between.
struct CurlHttpClient::Transfer {
    std::string url;
    std::vector<std::string> headers;
    double timeout = 30.0;
    HttpLimits limits;
    std::string ca_file;
    std::FILE* file = nullptr;
    // Why the client itself ended the transfer (set on the worker thread).
    HttpFailure stopped_for = HttpFailure::none;
    // The errno of a failed fwrite, kept because libcurl reports just CURLE_WRITE_ERROR;
    // failure_of() uses it to tell a full disk from other errors.
    int write_errno = 0;
    std::chrono::steady_clock::time_point started;

    std::thread worker;
    std::atomic<bool> done{false};
    // Set by the client's destructor and noticed in on_progress().
    std::atomic<bool> abort{false};
    std::atomic<std::int64_t> received{0};
    // The body length the server announced, or -1 while none is known.
    std::atomic<std::int64_t> announced{-1};
    CURL* handle = nullptr;
    HttpResult result;  // written by the worker before done is set

    static bool is_redirect(long status) { return status >= 300 && status < 400; }

    long status_now() const {
        long status = 0;
        curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // libcurl calls this for each block of the body. Returning anything but the block's size makes
    // the transfer fail with CURLE_WRITE_ERROR, so the reason is stored first for failure_of() to
    // find.
    static size_t on_write(char* data, size_t size, size_t count, void* self_ptr) {
        auto* self = static_cast<Transfer*>(self_ptr);
        const size_t n = size * count;
        // The body of a redirect is not the answer.
        if (is_redirect(self->status_now())) return n;
        if (self->announced.load() < 0) {
            curl_off_t length = -1;
            if (curl().easy_getinfo(self->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
                length >= 0)
                self->announced.store(static_cast<std::int64_t>(length));
        }
        // An announced length past the limit stops before a byte is kept; an
        // endless body stops at the limit.
        const std::int64_t cap = self->limits.max_body_bytes;
        // With a cap of 1000 and 900 bytes received, a block of 200 would make 1100, so the whole
        // block is dropped and the transfer ends. Exactly 1000 still passes, and a cap of 0 or
        // less means no limit.
        if (cap > 0 && (self->announced.load() > cap || self->received.load() + static_cast<std::int64_t>(n) > cap)) {
            self->stopped_for = HttpFailure::too_large;
            return 0;
        }
        if (self->file) {
            // Cleared so that a short write which sets no errno isn't blamed on an older error.
            errno = 0;
            if (std::fwrite(data, 1, n, self->file) != n) {
                self->write_errno = errno;
                return 0;
            }
        } else {
            self->result.body.append(data, n);
        }
        // Counted only after the block was stored. Redirect bodies never get here, so the count
        // covers the final answer alone.
        self->received.fetch_add(static_cast<std::int64_t>(n));
        return n;
    }

    // The extra authority is added to the system's store, not put in its place.
    static CURLcode on_ssl_context(CURL*, void* ssl_ctx, void* self_ptr) {
        auto* self = static_cast<Transfer*>(self_ptr);
        if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(ssl_ctx), self->ca_file.c_str(), nullptr) != 1)
            return CURLE_SSL_CACERT_BADFILE;
        return CURLE_OK;
    }

    // libcurl calls this regularly, also while no data flows, which makes it the place to notice
    // an abort or a silent server. A nonzero return ends the transfer.
    static int on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* self = static_cast<Transfer*>(self_ptr);
        if (self->abort.load()) return 1;
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - self->started).count();
        // Only body bytes count as an answer, and the wait is measured from the start of the whole
        // request, so connecting and earlier redirects use up the same allowance.
        if (self->limits.first_byte_seconds > 0 && self->received.load() == 0 &&
            waited > self->limits.first_byte_seconds) {
            self->stopped_for = HttpFailure::timed_out;
            return 1;
        }
        return 0;
    }

    static bool is_https(const std::string& url) { return lower(url.substr(0, 8)) == "https://"; }

    void run() {
        handle = curl().easy_init();
        if (!handle) {
            finish(false, 0, CURLE_FAILED_INIT);
            return;
        }
        curl_slist* header_list = nullptr;
        for (const auto& h : headers) header_list = curl().slist_append(header_list, h.c_str());

        // One deadline covers the whole chain of redirects. With a timeout of 30 s and 12 s spent
        // on the first hop, the second gets about 18000 ms.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<long long>(timeout * 1000.0));
        std::string current = url;
        long status = 0;
        bool finished = false;
        bool secure = is_https(current);
        started = std::chrono::steady_clock::now();
        // Hops 0 to 5 are six requests, hence at most five redirects followed.
        for (int hop = 0; hop <= 5 && !finished; ++hop) {
            // Once on https, a redirect never drops to plain http: the answer
            // would no longer be the server's that was asked.
            if (!is_permitted_url(current) || (secure && !is_https(current))) {
                finish(false, status, CURLE_UNSUPPORTED_PROTOCOL);
                // finish() has mapped the code to "other"; after a redirect the more exact reason
                // replaces it. The first address was already checked in request().
                if (hop > 0) result.failure = HttpFailure::refused_address;
                finished = true;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            // Needed for more than saving a request: libcurl takes a timeout of 0 as no timeout at
            // all.
            if (left <= 0) {
                finish(false, status, CURLE_OPERATION_TIMEDOUT);
                finished = true;
                break;
            }
            // The length belongs to one response, so a value left from an earlier hop must not be
            // held against the next.
            announced.store(-1);
            curl().easy_setopt(handle, CURLOPT_URL, current.c_str());
            curl().easy_setopt(handle, CURLOPT_HTTPHEADER, header_list);
            curl().easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
            // Keeps libcurl from using signals for its timeouts, which doesn't work in a program
            // with several threads.
            curl().easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
            // libcurl must hand redirects back, because each new address has to pass the check at
            // the top of the loop.
            curl().easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
            curl().easy_setopt(handle, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
            curl().easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            // Both values are needed for the rate check. A transfer that stays slower than the
            // limit for that long ends with CURLE_OPERATION_TIMEDOUT and is reported as timed out.
            if (limits.min_bytes_per_second > 0 && limits.min_rate_seconds > 0) {
                curl().easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.min_bytes_per_second));
                curl().easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.min_rate_seconds));
            }
            curl().easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
            curl().easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!ca_file.empty()) {
                curl().easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &Transfer::on_ssl_context);
                curl().easy_setopt(handle, CURLOPT_SSL_CTX_DATA, this);
            }
            curl().easy_setopt(handle, CURLOPT_USERAGENT, "VeldarVeZimral/1.0");
            curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::on_write);
            curl().easy_setopt(handle, CURLOPT_WRITEDATA, this);
            // Progress is off by default in libcurl, and on_progress() would then never be called.
            curl().easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
            curl().easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
            curl().easy_setopt(handle, CURLOPT_XFERINFODATA, this);

            const CURLcode code = curl().easy_perform(handle);
            status = status_now();
            if (code != CURLE_OK) {
                finish(false, status, code);
                finished = true;
                break;
            }
            char* next = nullptr;
            if (is_redirect(status) && curl().easy_getinfo(handle, CURLINFO_REDIRECT_URL, &next) == CURLE_OK &&
                next) {
                // Copied at once, since the string belongs to the handle and is valid only until
                // its next use.
                current = next;
                continue;
            }
            // An error status such as 404 is a completed transfer too; the caller reads it from
            // the status. A 3xx without a target address, for example 304, also ends here, with
            // its body left out.
            finish(true, status, CURLE_OK);
            finished = true;
        }
        if (!finished) finish(false, status, CURLE_TOO_MANY_REDIRECTS);
        curl().slist_free_all(header_list);
        curl().easy_cleanup(handle);
        handle = nullptr;
        // fclose writes out what is still buffered, so a full disk may show only now. This turns a
        // success into a failure but leaves the reason of an earlier failure in place.
        if (file) {
            errno = 0;
            if (std::fclose(file) != 0 && result.transfer_ok) {
                result.transfer_ok = false;
                result.error_code = CURLE_WRITE_ERROR;
                result.failure = is_disk_full(errno) ? HttpFailure::disk_full : HttpFailure::other;
            }
            file = nullptr;
        }
        // Comes last: once this is seen, poll() joins the thread and takes the result.
        done.store(true);
    }

    static bool is_disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

    void finish(bool ok, long status, int code) {
        result.transfer_ok = ok;
        result.status = static_cast<int>(status);
        result.error_code = code;
        result.failure = ok ? HttpFailure::none : failure_of(static_cast<CURLcode>(code));
    }

    HttpFailure failure_of(CURLcode code) const {
        // Asked first because libcurl's code says only that a callback stopped the transfer: a
        // body over the limit arrives as CURLE_WRITE_ERROR, which would otherwise be read as a
        // disk problem.
        if (stopped_for != HttpFailure::none) return stopped_for;
        switch (code) {
        case CURLE_PARTIAL_FILE: return HttpFailure::cut_off;
        case CURLE_PEER_FAILED_VERIFICATION: return HttpFailure::untrusted_certificate;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::timed_out;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::too_large;
        case CURLE_WRITE_ERROR: return is_disk_full(write_errno) ? HttpFailure::disk_full : HttpFailure::other;
        default: return HttpFailure::other;
        }
    }
};

CurlHttpClient::CurlHttpClient(HttpSettings settings) : settings_(std::move(settings)) { preload_curl(); }

// The worker uses the Transfer through a raw pointer, so it has to be joined before the member is
// freed. request_completed isn't emitted for a transfer ended this way.
CurlHttpClient::~CurlHttpClient() {
    if (transfer_) {
        transfer_->abort.store(true);
        if (transfer_->worker.joinable()) transfer_->worker.join();
    }
}

// Zero or a negative value becomes one millisecond, not an unlimited wait.
void CurlHttpClient::set_timeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0.001; }

void CurlHttpClient::set_download_file(const std::filesystem::path& file) { download_file_ = file; }

// Returns 0 once the worker has started, otherwise a curl error code, in which case
// request_completed doesn't follow. A finished request still counts as running until poll() has
// delivered it.
int CurlHttpClient::request(const std::string& url, const std::vector<std::string>& headers) {
    if (transfer_) return CURLE_AGAIN;
    if (!curl().ok) return CURLE_FAILED_INIT;
    if (!is_permitted_url(url)) return CURLE_UNSUPPORTED_PROTOCOL;
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->headers = headers;
    t->timeout = timeout_;
    t->limits = limits_;
    t->ca_file = settings_.ca_file.string();
    if (!download_file_.empty()) {
        // Opening with "wb" empties an existing file before the first byte arrives, so a failed
        // request doesn't leave the former content. The worker closes the file.
        t->file = std::fopen(download_file_.c_str(), "wb");
        if (!t->file) return CURLE_WRITE_ERROR;
    }
    transfer_ = std::move(t);
    // The raw pointer stays valid because transfer_ is reset only after the thread has been
    // joined.
    Transfer* raw = transfer_.get();
    transfer_->worker = std::thread([raw] { raw->run(); });
    return 0;
}

bool CurlHttpClient::is_busy() const { return transfer_ != nullptr; }

std::int64_t CurlHttpClient::downloaded_bytes() const {
    return transfer_ ? transfer_->received.load() : last_received_;
}

std::int64_t CurlHttpClient::body_size() const { return transfer_ ? transfer_->announced.load() : last_announced_; }

// Has to be called regularly by the owner: it is the one place where a result is delivered and the
// client becomes free again.
void CurlHttpClient::poll() {
    if (!transfer_ || !transfer_->done.load()) return;
    transfer_->worker.join();
    HttpResult result = std::move(transfer_->result);
    last_received_ = transfer_->received.load();
    last_announced_ = transfer_->announced.load();
    // Reset before the signal goes out, so that a handler may start the next request from inside
    // it. The counters were saved above, as the getters fall back on them now.
    transfer_.reset();
    request_completed.emit(std::move(result));
}

}  // namespace veldar
