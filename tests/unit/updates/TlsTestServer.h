#pragma once
// A real HTTPS server on 127.0.0.1 for the update tests, with a self-signed
// certificate made when the test starts. Routes answer from a table that the
// test may change at any time.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace veldar::test {

struct Certificate {
    std::filesystem::path cert;
    std::filesystem::path key;
};

// An EC key and a certificate for 127.0.0.1 and localhost, valid for a day.
inline Certificate make_certificate(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    Certificate c{dir / "cert.pem", dir / "key.pem"};
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                            c.key.string() + "' -out '" + c.cert.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    return c;
}

// Holds back the answers of a route until the test opens it (or ten seconds
// pass, so that a failed test cannot hang the server's shutdown).
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

class TlsTestServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::string content_type = "application/octet-stream";
        // Sent in pieces with pauses, when above 0 (with no announced length
        // unless announce_length).
        std::size_t chunk = 0;
        int pause_ms = 0;
        int delay_ms = 0;  // before answering at all
        std::shared_ptr<Gate> gate{};  // when set, no answer before it opens
        std::string location{};        // a Location header, for redirects
        bool announce_length{};        // pieces sent under a Content-Length
        std::size_t cut_after{};       // with announce_length: the connection drops after this many bytes
    };
    struct Seen {
        std::string path;
        std::string query_t;
        std::string cache_control;
    };

    explicit TlsTestServer(const Certificate& c) : server_(c.cert.c_str(), c.key.c_str()) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~TlsTestServer() {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    void route(const std::string& path, Route r) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(r);
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        Route r;
        {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.path, req.get_param_value("t"), req.get_header_value("Cache-Control")});
            auto it = routes_.find(req.path);
            if (it == routes_.end()) {
                res.status = 404;
                return;
            }
            r = it->second;
        }
        if (r.gate) r.gate->wait();
        if (r.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delay_ms));
        res.status = r.status;
        if (!r.location.empty()) res.set_header("Location", r.location);
        if (r.chunk == 0) {
            res.set_content(r.body, r.content_type.c_str());
            return;
        }
        auto body = std::make_shared<std::string>(r.body);
        if (r.announce_length) {
            res.set_content_provider(body->size(), r.content_type.c_str(),
                                     [body, r](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(r.pause_ms));
                                         if (r.cut_after && offset >= r.cut_after) return false;
                                         std::size_t n = std::min(r.chunk, length);
                                         if (r.cut_after) n = std::min(n, r.cut_after - offset);
                                         return sink.write(body->data() + offset, n);
                                     });
            return;
        }
        res.set_chunked_content_provider(r.content_type.c_str(), [body, r](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(r.pause_ms));
            const std::size_t n = std::min(r.chunk, body->size() - offset);
            return sink.write(body->data() + offset, n);
        });
    }

    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<Seen> seen_;
};

// A port that accepts connections and never says a word.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace veldar::test
