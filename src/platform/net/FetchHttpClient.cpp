/*
 * Runs one HTTP GET at a time through the browser's fetch support in Emscripten, with callbacks
 * where no thread is needed. request() files a Transfer in a map under a fresh id and gives the
 * browser that id; on_progress() and finish() look it up again to record the counters and the
 * answer. poll() enforces the limits, and it delivers the result through request_completed. The
 * body is gathered in memory and written to the download file, if there is one, only at the end.
 */
#include "platform/net/FetchHttpClient.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <map>

namespace veldar {
namespace {

// The browser's URL parser decides, so every spelling it accepts for a
// loopback address counts (127.1 and 0x7f000001 arrive as 127.0.0.1).
EM_JS(int, url_is_permitted, (const char* url), {
    try {
        // The constructor throws on text that isn't an absolute URL, and the catch below turns
        // that into a refusal.
        const u = new URL(UTF8ToString(url));
        if (u.protocol === "https:") return u.hostname.length > 0 ? 1 : 0;
        if (u.protocol !== "http:") return 0;
        const h = u.hostname.toLowerCase();
        if (h === "localhost" || h === "[::1]") return 1;
        // Takes the IPv4 part out of a mapped address: "[::ffff:7f00:1]" becomes "7f00:1". Other
        // hosts stay as they are.
        const v4 = h.startsWith("[::ffff:") && h.endsWith("]") ? h.slice(8, -1) : h;
        const parts = v4.split(".");
        // Each part must read the same after a round trip through Number, so only plain decimal
        // parts count and a name like "127.a.b.c" doesn't.
        if (parts.length === 4 && parts[0] === "127" && parts.every(p => p.length > 0 && String(Number(p)) === p)) return 1;
        const words = v4.split(":");
        return words.length === 2 && words[0].length === 4 && words[0].startsWith("7f") ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

}  // namespace

bool is_permitted_url(const std::string& url) { return url_is_permitted(url.c_str()) != 0; }

// The state of one request, shared by the client and the map of live transfers, so a callback can
// still hold it while one of them lets go.
struct FetchHttpClient::Transfer {
    std::filesystem::path file;
    HttpLimits limits;
    double started_ms = 0;
    emscripten_fetch_t* fetch = nullptr;
    // Set when a limit is passed; the next poll() aborts the fetch for it.
    HttpFailure stop_for = HttpFailure::none;
    // Tells finish() that poll() is closing the fetch, so that it doesn't close it again.
    bool aborting = false;
    std::vector<std::string> header_storage;
    // Points into the strings of header_storage, which must not change once this is filled.
    std::vector<const char*> header_pointers;
    std::int64_t received = 0, announced = -1;
    bool done = false;
    HttpResult result;
};

namespace {

// Transfers by id: the browser's callbacks find theirs here, so one that
// arrives after its client was destroyed finds nothing and is dropped.
std::map<unsigned, std::shared_ptr<FetchHttpClient::Transfer>>& transfers() {
    static std::map<unsigned, std::shared_ptr<FetchHttpClient::Transfer>> live;
    return live;
}

// userData holds the id as a number and not a pointer, so looking it up is harmless after the
// transfer is gone.
std::shared_ptr<FetchHttpClient::Transfer> transfer_of(emscripten_fetch_t* fetch) {
    auto& live = transfers();
    const auto it = live.find(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(fetch->userData)));
    return it == live.end() ? nullptr : it->second;
}

void on_progress(emscripten_fetch_t* fetch) {
    if (auto t = transfer_of(fetch)) {
        t->received = static_cast<std::int64_t>(fetch->dataOffset + fetch->numBytes);
        // A total of 0 means the length isn't known; announced then keeps its -1.
        if (fetch->totalBytes > 0) t->announced = static_cast<std::int64_t>(fetch->totalBytes);
        const std::int64_t cap = t->limits.max_body_bytes;
        // Only marks the transfer; the fetch is closed later, from poll() and not from within its
        // own callback.
        if (cap > 0 && (t->received > cap || t->announced > cap)) t->stop_for = HttpFailure::too_large;
    }
}

// Serves as both the success and the error callback and tells the cases apart by the status.
void finish(emscripten_fetch_t* fetch) {
    auto t = transfer_of(fetch);
    // The local pointer t keeps the transfer alive after it has left the map.
    transfers().erase(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(fetch->userData)));
    // Raised from inside the close in poll(), which frees the fetch itself.
    if (t && t->aborting) {
        t->result = HttpResult{};
        t->result.error_code = FetchHttpClient::FAILED;
        t->result.failure = t->stop_for;
        t->done = true;
        return;
    }
    if (t) {
        HttpResult& r = t->result;
        r.status = fetch->status;
        // A status, even an error's, is a complete answer; no status is no answer.
        r.transfer_ok = fetch->status != 0;
        r.error_code = r.transfer_ok ? 0 : FetchHttpClient::FAILED;
        r.failure = r.transfer_ok ? HttpFailure::none : HttpFailure::other;
        const std::size_t length = static_cast<std::size_t>(fetch->numBytes);
        t->received = static_cast<std::int64_t>(length);
        if (fetch->totalBytes > 0) t->announced = static_cast<std::int64_t>(fetch->totalBytes);
        // With 1000 bytes announced and 400 received the answer is cut off, although it has a
        // status.
        if (r.transfer_ok && t->announced >= 0 && t->received < t->announced) {
            r.transfer_ok = false;
            r.error_code = FetchHttpClient::FAILED;
            r.failure = HttpFailure::cut_off;
        }
        if (!t->file.empty()) {
            std::FILE* out = std::fopen(t->file.c_str(), "wb");
            // An empty body is a success without a call to fwrite and leaves an empty file.
            bool written = out && (length == 0 || std::fwrite(fetch->data, 1, length, out) == length);
            if (out && std::fclose(out) != 0) written = false;
            if (!written) {
                r.transfer_ok = false;
                r.error_code = FetchHttpClient::CANNOT_WRITE;
                r.failure = HttpFailure::other;
            }
        } else if (length > 0) {
            r.body.assign(fetch->data, length);
        }
        t->done = true;
    }
    // Frees the fetch with its data, so the body has to be copied or written before this.
    emscripten_fetch_close(fetch);
}

// Ids start at 1 and count up, so a late callback doesn't find a newer request under its old id.
unsigned next_id() {
    static unsigned id = 0;
    return ++id;
}

}  // namespace

FetchHttpClient::FetchHttpClient() = default;

FetchHttpClient::~FetchHttpClient() {
    // The browser may still answer; its callback finds no transfer and drops it.
    for (auto it = transfers().begin(); it != transfers().end();)
        it = it->second == transfer_ ? transfers().erase(it) : std::next(it);
}

void FetchHttpClient::set_timeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0.001; }

void FetchHttpClient::set_download_file(const std::filesystem::path& file) { download_file_ = file; }

// Returns 0 once the fetch has started. With any other value nothing is left running and
// request_completed doesn't follow.
int FetchHttpClient::request(const std::string& url, const std::vector<std::string>& headers) {
    if (transfer_) return BUSY;
    if (!is_permitted_url(url)) return REFUSED_ADDRESS;
    auto t = std::make_shared<Transfer>();
    t->file = download_file_;
    t->limits = limits_;
    t->started_ms = emscripten_get_now();
    if (!t->file.empty()) {
        // Created (or emptied) now, as the desktop client does, so a path that
        // cannot be written fails at once.
        std::FILE* probe = std::fopen(t->file.c_str(), "wb");
        if (!probe) return CANNOT_WRITE;
        std::fclose(probe);
    }
    for (const std::string& line : headers) {
        const std::size_t colon = line.find(':');
        // A line without a colon can't be split into name and value and is left out.
        if (colon == std::string::npos) continue;
        std::size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ') ++value;
        t->header_storage.push_back(line.substr(0, colon));
        t->header_storage.push_back(line.substr(value));
    }
    // Pointers are taken only after the last push_back, since a growing vector moves its strings.
    // "Accept: text/html" gives "Accept", "text/html", and the closing null ends the list.
    for (const std::string& s : t->header_storage) t->header_pointers.push_back(s.c_str());
    t->header_pointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    // Makes the complete body available in fetch->data, which finish() relies on.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout_ * 1000.0);
    attr.requestHeaders = t->header_pointers.data();
    attr.onsuccess = finish;
    attr.onerror = finish;
    attr.onprogress = on_progress;
    const unsigned id = next_id();
    attr.userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    // Registered before the fetch starts, so that even an immediate callback finds its transfer.
    transfers()[id] = t;
    transfer_ = t;
    t->fetch = emscripten_fetch(&attr, url.c_str());
    if (!t->fetch) {
        transfers().erase(id);
        transfer_.reset();
        return FAILED;
    }
    return 0;
}

bool FetchHttpClient::is_busy() const { return transfer_ != nullptr; }

std::int64_t FetchHttpClient::downloaded_bytes() const { return transfer_ ? transfer_->received : last_received_; }

std::int64_t FetchHttpClient::body_size() const { return transfer_ ? transfer_->announced : last_announced_; }

void FetchHttpClient::poll() {
    if (transfer_ && !transfer_->done) {
        Transfer& t = *transfer_;
        const double waited = (emscripten_get_now() - t.started_ms) / 1000.0;
        // A reason already set by on_progress() isn't overwritten by the timeout.
        if (t.stop_for == HttpFailure::none && t.limits.first_byte_seconds > 0 && t.received == 0 &&
            waited > t.limits.first_byte_seconds)
            t.stop_for = HttpFailure::timed_out;
        if (t.stop_for != HttpFailure::none) {
            // Must be set before the close, because finish() runs inside it and would otherwise
            // take the abort for a normal end.
            t.aborting = true;
            emscripten_fetch_close(t.fetch);  // raises finish() at once
            // Completes the transfer here even if the close raised no callback.
            t.done = true;
            t.result.failure = t.stop_for;
        }
    }
    if (!transfer_ || !transfer_->done) return;
    HttpResult result = std::move(transfer_->result);
    last_received_ = transfer_->received;
    last_announced_ = transfer_->announced;
    // Freed before the signal, so that a handler may call request() again; the counters saved
    // above serve the getters from now on.
    transfer_.reset();
    request_completed.emit(std::move(result));
}

}  // namespace veldar
