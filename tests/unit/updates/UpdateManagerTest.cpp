/*
 * Runs the update service against a real HTTPS server on loopback, checking what it announces,
 * what it leaves on disk and what it hands to the pack mounter and the browser. The fixture gives
 * each test its own data directory, server and recorders, and turns the manager's signals into
 * strings that are compared word for word. Nothing advances by itself: a test publishes a manifest
 * and its routes, asks for a check, steps frames until the manager is idle, then starts the
 * download and steps again. Time inside the manager is a fixed clock plus the frame lengths passed
 * to the scene tree, while network waits run in real time. The remaining tests cover the HTTP
 * client's limits and redirects, and the pure helpers for sizes, addresses, command-line options
 * and pack contents.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

#include "updates/PatchPack.h"
#include "SignedManifest.h"
#include "TlsTestServer.h"
#include "ZipFixture.h"
#include "platform/SceneTree.h"
#include "platform/net/CurlHttpClient.h"
#include "updates/FileDigest.h"
#include "updates/ManifestTrust.h"
#include "updates/PackCheck.h"
#include "updates/UpdateLimits.h"
#include "updates/UpdateManager.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// Mounts nothing and answers as told. Only the file name is logged, so expectations do not depend
// on the temporary directory.
class RecordingMounter final : public PackMounter {
public:
    // The call is logged before the answer is given, so a mount that is made to fail still shows
    // up in the log.
    bool mount_pack(const fs::path& pack) override {
        log.push_back("mount " + pack.filename().string());
        return succeed;
    }
    // Shares one list with the mounts, which lets a test demand an order such as mount, unmount,
    // mount.
    void unmount_pack(const fs::path& pack) override { log.push_back("unmount " + pack.filename().string()); }
    std::vector<std::string> log;
    // Read at each call, so a test can change it after the manager has been built.
    bool succeed = true;
};

// Opens nothing and keeps each address it was given, so a test can see where the player would have
// been sent.
class RecordingBrowser final : public UrlOpener {
public:
    // The address is kept even when the answer is a failure: the "no browser" case expects both
    // the attempt and the error message.
    bool open_url(const std::string& url) override {
        urls.push_back(url);
        return succeed;
    }
    std::vector<std::string> urls;
    bool succeed = true;
};

// Returns the raw bytes. A file that does not exist gives an empty string, not an error, so a
// comparison with "" holds for a missing file as well as for an empty one; tests that care about
// the difference ask fs::exists.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent folders and replaces earlier contents. The stream is a temporary that closes
// at the end of its statement, so the text has been written out before the next step reads it.
void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Used on hex digests to show that their letter case does not matter. The cast to unsigned char is
// needed because toupper is undefined for negative char values.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Given to the managers as their clock, so expiry can be tested to the second: a manifest expiring
// at 2025-12-30T00:00:00Z expires at exactly this moment. The same number comes back in the t
// query parameter and in installed_at.
constexpr std::int64_t FIXED_TIME = 1767052800;  // 2025-12-30T00:00:00
// What the tests' manifests expire at unless they say otherwise: a month on.
constexpr const char* FRESH = "2026-01-30T00:00:00Z";

// The root directory and the certificate are shared by the suite; everything else is new for each
// test. Managers are locals of the test bodies, so they are gone before the tree, mounter and
// browser they were given.
class UpdateManagerTest : public ::testing::Test {
protected:
    // Runs once for the suite, because making the certificate starts an external openssl process.
    // The process id in the directory name keeps parallel runs apart, and leftovers under the same
    // name are cleared first. make_certificate throws if openssl fails.
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("veldar_updates_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        cert_ = test::make_certificate(root_ / "tls");
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // The data directory is named after the running test, which is unique within the fixture. A
    // new server for each test means that routes and seen requests start empty and that the port
    // may differ, so addresses must come from server_->base().
    void SetUp() override {
        data_dir_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(data_dir_);
        fs::create_directories(data_dir_);
        server_ = std::make_unique<test::TlsTestServer>(cert_);
    }

    // A manager started against server_url with HTTP clients that trust the
    // test's certificate (unless told otherwise).
    std::unique_ptr<UpdateManager> make(std::string server_url = {}, double manifest_timeout = 12.0,
                                        bool trust = true) {
        UpdateSettings s;
        s.data_dir = data_dir_;
        // An empty argument means this test's own server, whose port is known only at run time.
        s.server_url = server_url.empty() ? server_->base() : server_url;
        s.manifest_timeout = manifest_timeout;
        // Taken over here, so a test that wants another delay must set first_check_delay_ before
        // it calls make().
        s.first_check_delay = first_check_delay_;
        s.unix_time = [] { return FIXED_TIME; };
        s.public_key = test::test_public_key();
        s.warn = [this](const std::string& w) { warnings_.push_back(w); };
        auto m = std::make_unique<UpdateManager>(s, mounter_, browser_);
        HttpSettings http;
        // Without this the client does not know the self-signed certificate, and its requests are
        // expected to fail as untrusted.
        if (trust) http.ca_file = cert_.cert;
        // The first client fetches the manifest and its signature, the second downloads the pack.
        // Tests that build a manager by hand rely on this order to make just one of them fail.
        m->start(tree_, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));
        // Signals are connected only now, after construction and start. The stored patch is
        // already mounted by then, so tests look for that in the mounter's log, the warnings and
        // the version, not in events_.
        listen(*m);
        return m;
    }

    // Drops the connections to an earlier manager first, so that a single manager writes into the
    // records at a time. The records themselves are not cleared; a test does that where it needs a
    // fresh start.
    void listen(UpdateManager& m) {
        connections_.clear();
        // Kept twice: the full record for tests that inspect fields, and a short line such as
        // "update_available pck 1.0.1" for tests that compare the order of events.
        connections_.push_back(m.update_available.connect([this](const PendingUpdate& u) {
            offers_.push_back(u);
            events_.push_back("update_available " + u.kind + " " + u.version);
        }));
        // The suffix tells whether the player asked or the service did, for example "no_update
        // 1.0.0 manual".
        connections_.push_back(m.no_update.connect([this](const std::string& v, bool manual) {
            events_.push_back("no_update " + v + (manual ? " manual" : " auto"));
        }));
        connections_.push_back(m.check_failed.connect([this](const std::string& r, bool manual) {
            events_.push_back("check_failed " + r + (manual ? " manual" : " auto"));
        }));
        // Progress goes into its own list. Its count depends on timing, and in events_ it would
        // spoil the exact comparisons. Each entry is stamped with the simulated time of the frame
        // it came in.
        connections_.push_back(m.download_progress.connect([this, &m](std::int64_t r, std::int64_t t, double ratio) {
            progress_.push_back({r, t, ratio, clock_});
            (void)m;
        }));
        connections_.push_back(m.download_complete.connect([this](const std::string& kind, const std::string& v) {
            events_.push_back("download_complete " + kind + " " + v);
        }));
        connections_.push_back(
            m.download_failed.connect([this](const std::string& r) { events_.push_back("download_failed " + r); }));
    }

    // Steps frames of dt until the manager is idle (bounded in real time).
    void settle(UpdateManager& m, double dt = 0.02) {
        // Real time bounds the loop, so a manager that never becomes idle leads to a failed
        // expectation and not to a hanging test run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // At least one frame is stepped even if the manager is already idle, so tests can also
        // call this when they expect nothing to happen.
        do {
            // Gives the server thread and the network real time to move. With the default dt each
            // pass simulates 0.02 s for about 2 ms of waiting, so simulated time runs up to ten
            // times faster than real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Moved on before the step, so progress announced within the step carries the time at
            // the end of that frame.
            clock_ += dt;
            tree_.step(dt);
        } while ((m.is_checking() || m.is_downloading()) && std::chrono::steady_clock::now() < deadline);
    }

    // Served as the studio would: with an expiry, signed.
    void manifest(const std::string& body, int status = 200) {
        // Publishes the manifest together with its signature. Tests that need a missing or past
        // expiry, or a bad signature, set the two routes themselves.
        test::serve_signed_manifest(*server_, test::with_expiry(body, FRESH), status);
    }

    // A real ZIP pack holding one replaced content file.
    std::string make_pack(const std::string& content = R"({"patched": true})") {
        // A second call overwrites the same source folder and archive. That does no harm, because
        // the caller receives the bytes and not the path.
        const fs::path from = data_dir_ / "pack_src";
        write_file(from / "assets/data/tactics.json", content);
        std::string error;
        const fs::path zip = data_dir_ / "pack.zip";
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(ota::write_pack(from, zip, error)) << error;
        // The bytes are returned so that a test can serve them and compute the digest over exactly
        // what the server sends.
        return read_file(zip);
    }

    // The arguments are pasted into the JSON unescaped, so they must already be valid inside a
    // string literal there. The address points at /files/patch.pck on this test's server, which
    // the test has to route. A size of 0 leaves the pack size undeclared, and the general maximum
    // applies.
    std::string offer_json(const std::string& version, int code, const std::string& sha, std::int64_t size) {
        return R"({"version": ")" + version + R"(", "version_code": )" + std::to_string(code) +
               R"(, "pck_url": ")" + server_->base() + R"(/files/patch.pck", "pck_size_bytes": )" +
               std::to_string(size) + R"(, "pck_sha256": ")" + sha + R"("})";
    }

    // Holds patch.pck, its unfinished form patch.pck.tmp, patch_meta.json, and
    // manifest_accepted.json with the code of the last accepted manifest.
    fs::path updates() const { return data_dir_ / "updates"; }

    // Serves `pack` under the offer's address, checks, and downloads what is
    // offered; events_ then holds only what the download announced.
    void offer_and_download(UpdateManager& m, test::TlsTestServer::Route pack_route, const std::string& sha) {
        // The route must be up before start_update asks for it. The offer has code 2, which is
        // newer than the packaged code 1, so a check by a manager without a patch yields a pack
        // offer.
        server_->route("/files/patch.pck", pack_route);
        manifest(offer_json("1.0.1", 2, sha, 0));
        m.check_for_updates(false);
        settle(m);
        events_.clear();
        // Does nothing when the check produced no offer. events_ then stays empty, and the
        // caller's comparison fails there.
        m.start_update();
        settle(m);
    }

    // One download_progress signal. The ratio runs from 0 to 1, and at is the value of clock_ when
    // the signal arrived, in simulated seconds.
    struct Progress {
        std::int64_t received, total;
        double ratio;
        double at;
    };

    static inline fs::path root_;
    static inline test::Certificate cert_;
    fs::path data_dir_;
    SceneTree tree_;
    std::unique_ptr<test::TlsTestServer> server_;
    // The manager constructors receive these, so a test can change the answers and read the logs
    // while a manager is running.
    RecordingMounter mounter_;
    RecordingBrowser browser_;
    std::vector<std::string> warnings_;
    // One line for each recorded signal except progress, in the order of arrival: the signal's
    // name, its details, and for the results of checks " manual" or " auto".
    std::vector<std::string> events_;
    std::vector<PendingUpdate> offers_;
    std::vector<Progress> progress_;
    // May outlive the manager whose signals they belong to: after a simulated restart the old
    // entries are dropped only by the next call to listen().
    std::vector<Connection> connections_;
    // Advanced by settle() alone; a test that calls tree_.step() directly does not move it.
    double clock_ = 0;
    double first_check_delay_ = 1.6;
};

// Zero and negative sizes read as unknown. The unit is chosen before rounding: 1048575 is one byte
// below a megabyte, so it stays in KB and prints as 1024.0 KB. KB has one decimal, MB two: 3407872
// / 1048576 = 3.25.
TEST(UpdateFormat, FormatBytes) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Bilinmiyor"},        {-5, "Bilinmiyor"},         {512, "512 B"},
        {1023, "1023 B"},         {1024, "1.0 KB"},           {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},   {1048576, "1.00 MB"},       {3407872, "3.25 MB"},
        {1468006, "1.40 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(UpdateManager::format_bytes(bytes), text) << bytes;
}

TEST(UpdateFormat, OnlyHttpsOrLoopbackHttpIsPermitted) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://updates.example/ota/version.json", true},
        {"HTTPS://updates.example/", true},
        {"http://127.0.0.1:8080/ota/version.json", true},
        {"http://127.8.9.10/", true},
        {"http://localhost/x", true},
        {"http://[::1]:9000/x", true},
        // Every spelling of a loopback address, decided on the address it parses to.
        {"http://0x7f000001/", true},
        {"http://2130706433/", true},
        {"http://127.1/", true},
        {"http://0177.0.0.1/", true},
        {"http://0x7f.0.0.1/", true},
        {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://LOCALHOST:8080/", true},
        {"http://2130706431/", false},
        {"http://0x80000001/", false},
        {"http://128.0.0.1/", false},
        {"http://0.0.0.0/", false},
        {"http://[::2]/", false},
        {"http://[::ffff:10.0.0.1]/", false},
        {"http://0x7f000001.evil.example/", false},
        {"http://localhost.evil.example/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://updates.example/ota/version.json", false},
        {"http://127.0.0.1.evil.example/", false},
        {"ftp://127.0.0.1/patch.pck", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(is_permitted_url(url), ok) << url;
}

// The two options are taken out of the argument list together with their values, and the other
// arguments keep their order for whoever parses the rest.
TEST(UpdateFormat, CommandLineOverridesTheBuildsServer) {
    std::vector<std::string> none;
    EXPECT_EQ(take_update_overrides(none).server_url, default_update_server());
    // An option without a value is not consumed, and the build's default server stays in force.
    std::vector<std::string> dangling = {"--update-server"};
    EXPECT_EQ(take_update_overrides(dangling).server_url, default_update_server());
    EXPECT_EQ(dangling, std::vector<std::string>{"--update-server"}) << "left for the caller to reject";

    std::vector<std::string> args = {"--fps", "--update-server", "https://127.0.0.1:8443", "--update-ca",
                                     "/tmp/ca.pem", "--showcase"};
    const auto o = take_update_overrides(args);
    EXPECT_EQ(o.server_url, "https://127.0.0.1:8443");
    EXPECT_EQ(o.ca_file, "/tmp/ca.pem");
    EXPECT_EQ(args, (std::vector<std::string>{"--fps", "--showcase"}));
}

// Each case asks the test server for a path and looks at three things: whether the transfer counts
// as successful, the last status received, and what ended up in the download file. A redirect that
// is refused, or that never ends, leaves 302 as the status.
TEST_F(UpdateManagerTest, RedirectsAreFollowedOnlyToPermittedAddresses) {
    auto moved = [](const std::string& to) {
        // The redirect has a body of its own, so storing it by mistake would show in the file.
        test::TlsTestServer::Route r{302, "moved"};
        r.location = to;
        return r;
    };
    server_->route("/files/p", {200, "payload"});
    server_->route("/absolute", moved(server_->base() + "/files/p"));
    server_->route("/relative", moved("/files/p"));
    server_->route("/to_plain_http", moved("http://updates.example/files/p"));
    server_->route("/to_file", moved("file:///etc/hostname"));
    server_->route("/loop", moved("/loop"));
    // A plain http server on loopback is a permitted address, but not after https.
    httplib::Server plain;
    plain.Get("/files/p", [](const httplib::Request&, httplib::Response& res) { res.set_content("plain", "text/plain"); });
    // Binding happens before the thread starts, so the port is known when the redirect address is
    // built.
    const int plain_port = plain.bind_to_any_port("127.0.0.1");
    std::thread plain_thread([&] { plain.listen_after_bind(); });
    // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
    // ends the process. This guard is declared after the server and the thread, so it is destroyed
    // first, and it stops one and joins the other on every way out.
    struct StopPlain {
        httplib::Server& server;
        std::thread& thread;
        ~StopPlain() {
            server.stop();
            thread.join();
        }
    } stop_plain{plain, plain_thread};
    server_->route("/to_loopback_http", moved("http://127.0.0.1:" + std::to_string(plain_port) + "/files/p"));
    struct Case {
        const char* path;
        bool ok;
        int status;
    };
    const std::vector<Case> cases = {
        {"/absolute", true, 200}, {"/relative", true, 200}, {"/to_plain_http", false, 302},
        {"/to_loopback_http", false, 302}, {"/to_file", false, 302}, {"/loop", false, 302},
    };
    HttpSettings http;
    http.ca_file = cert_.cert;
    CurlHttpClient client(http);
    // Shorter than the ten seconds the loop below waits, so a transfer that hangs is ended by the
    // client and reported as a result.
    client.set_timeout(5);
    const fs::path file = data_dir_ / "body.bin";
    // The same file serves all the cases. After the two good ones it holds "payload", so a refused
    // redirect passes only if the new request has emptied or removed the old contents.
    client.set_download_file(file);
    std::optional<HttpResult> result;
    auto c = client.request_completed.connect([&](const HttpResult& r) { result = r; });
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        // An empty optional means that no answer has come yet; without the reset, the previous
        // case's result would end the wait at once.
        result.reset();
        ASSERT_EQ(client.request(server_->base() + k.path, {}), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!result && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The transfer is driven from this thread, and the loop goes on until the handler
            // above has filled in the result.
            client.poll();
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->transfer_ok, k.ok);
        EXPECT_EQ(result->status, k.status);
        // The body of a redirect is never taken for the answer.
        EXPECT_EQ(read_file(file), k.ok ? "payload" : "");
    }
}

// One request of a client that trusts the test's certificate, waited for.
HttpResult fetch_once(CurlHttpClient& client, const std::string& url) {
    std::optional<HttpResult> result;
    auto c = client.request_completed.connect([&](const HttpResult& r) { result = r; });
    // A request that cannot start, or gets no result in time, gives a default HttpResult, which
    // the caller's expectations then have to catch.
    if (client.request(url, {}) != 0) return {};
    // Longer than the 15 seconds the caller sets on the client, so the client's own time-out would
    // be seen first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!result && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client.poll();
    }
    return result.value_or(HttpResult{});
}

// Each case sets one limit that must end the transfer early with its own named cause. A limit of
// zero is switched off: the last case sends 2 MiB with no limits set and must fail on the full
// disk, not on size.
TEST_F(UpdateManagerTest, TheClientStopsAtItsLimitsAndNamesTheCause) {
    test::TlsTestServer::Route endless{200, std::string(2 * 1024 * 1024, 'x')};
    endless.chunk = 16 * 1024;  // no announced length
    // Same body as the endless route, but its length is sent ahead. The client can refuse it on
    // the header alone, which is why that case may keep 0 bytes.
    test::TlsTestServer::Route announced{200, std::string(2 * 1024 * 1024, 'x')};
    announced.chunk = 16 * 1024;
    announced.announce_length = true;
    test::TlsTestServer::Route silent{200, "late"};
    silent.delay_ms = 3000;
    // 400 bytes in pieces of 8 every 150 ms is about 53 bytes a second, well below the 1000 its
    // case demands. Left alone it would take 7.5 seconds, past the five-second check at the end.
    test::TlsTestServer::Route trickle{200, std::string(400, 'x')};
    trickle.chunk = 8;
    trickle.pause_ms = 150;
    server_->route("/endless", endless);
    server_->route("/announced", announced);
    server_->route("/silent", silent);
    server_->route("/trickle", trickle);
    // An empty file path means that the body is collected in memory, which covers the size cap for
    // both destinations. On Linux every write to /dev/full fails for lack of space.
    struct Case {
        const char* path;
        HttpLimits limits;
        fs::path file;
        HttpFailure failure;
        std::int64_t at_most;  // body bytes kept
    };
    const fs::path file = data_dir_ / "body.bin";
    const std::vector<Case> cases = {
        {"/endless", {100 * 1024, 0, 0, 0}, file, HttpFailure::too_large, 100 * 1024},
        {"/announced", {100 * 1024, 0, 0, 0}, file, HttpFailure::too_large, 0},
        {"/endless", {100 * 1024, 0, 0, 0}, {}, HttpFailure::too_large, 100 * 1024},
        {"/silent", {0, 0.5, 0, 0}, file, HttpFailure::timed_out, 0},
        {"/trickle", {0, 0, 1000, 1}, file, HttpFailure::timed_out, 400},
        {"/endless", {0, 0, 0, 0}, "/dev/full", HttpFailure::disk_full, 2 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " into " + c.file.string());
        HttpSettings http;
        http.ca_file = cert_.cert;
        CurlHttpClient client(http);
        // Far above the five seconds checked below, so a case ended by this general time-out
        // instead of its own limit does not pass.
        client.set_timeout(15);
        client.set_limits(c.limits);
        client.set_download_file(c.file);
        const auto started = std::chrono::steady_clock::now();
        const HttpResult r = fetch_once(client, server_->base() + c.path);
        EXPECT_FALSE(r.transfer_ok);
        EXPECT_EQ(r.failure, c.failure);
        // Checked on the client's own count and on the body in memory, so a piece that crosses the
        // cap must not be added to either.
        EXPECT_LE(client.downloaded_bytes(), c.at_most);
        EXPECT_LE(r.body.size(), static_cast<std::size_t>(c.at_most));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "stopped, not timed out";
    }
}

// The blocks share one manager and run in order, each publishing its own manifest and clearing the
// records it compares.
TEST_F(UpdateManagerTest, ReadsFromTheServerAreBoundedByTheirCaps) {
    using namespace update_limits;
    auto m = make();
    {
        SCOPED_TRACE("a manifest past its cap");
        // The JSON around the notes makes the body 13 bytes longer than the cap. Sent in pieces
        // without a length, it can be stopped only by counting what arrives. No signature is
        // published at this point either, so the message shows that size is judged first.
        test::TlsTestServer::Route huge{200, R"({"notes": ")" + std::string(MAX_MANIFEST_BYTES, 'n') + R"("})"};
        huge.chunk = 8192;
        server_->route("/ota/version.json", huge);
        m->check_for_updates(true);
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{"check_failed Sürüm bilgisi çok büyük. manual"});
    }
    {
        SCOPED_TRACE("a version name past its cap");
        events_.clear();
        // One byte past the cap makes the whole manifest unreadable; a name of exactly the cap is
        // accepted further down.
        manifest(offer_json(std::string(MAX_VERSION_BYTES + 1, '1'), 2, "00", 10));
        m->check_for_updates(true);
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{"check_failed Sürüm bilgisi okunamadı. manual"});
        manifest(offer_json(std::string(MAX_VERSION_BYTES, '1'), 2, "00", 10));
        m->check_for_updates(true);
        settle(*m);
        ASSERT_TRUE(m->pending_update());
        EXPECT_EQ(m->pending_update()->version.size(), MAX_VERSION_BYTES);
    }
    {
        SCOPED_TRACE("notes past their cap are cut on a character");
        // The repeated text is 12 bytes long, and five of its letters take two bytes in UTF-8, so
        // a cut at a fixed byte count can fall in the middle of a character.
        std::string notes;
        while (notes.size() < MAX_NOTES_BYTES * 3) notes += "ğüşiöç ";
        // Goes through the JSON library so that the notes are escaped and encoded properly before
        // signing.
        auto body = nlohmann::json::parse(offer_json("1.0.1", 2, "00", 10));
        body["notes"] = notes;
        manifest(body.dump());
        m->check_for_updates(true);
        settle(*m);
        ASSERT_TRUE(m->pending_update());
        const std::string& got = m->pending_update()->notes;
        // The cap applies to the kept text; the ellipsis, three bytes in UTF-8, comes on top.
        EXPECT_LE(got.size(), MAX_NOTES_BYTES + std::string("…").size());
        EXPECT_EQ(got.substr(got.size() - 3), "…");
        // A result of 0 from rfind with start 0 means that the original begins with the kept text,
        // so nothing was changed before the cut.
        EXPECT_EQ(notes.rfind(got.substr(0, got.size() - 3), 0), 0u);
        // A strict dump throws on invalid UTF-8, so half a character left by the cut would fail
        // here.
        EXPECT_FALSE(nlohmann::json(got).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict).empty());
    }
    {
        SCOPED_TRACE("a pack body far past its declared size");
        test::TlsTestServer::Route endless{200, std::string(4 * 1024 * 1024, 'p')};
        endless.chunk = 32 * 1024;
        server_->route("/files/patch.pck", endless);
        // The manifest declares 987 bytes while the server sends 4 MiB. The digest is wrong as
        // well, so the message proves that the size stopped the download before the digest was
        // compared.
        manifest(offer_json("1.0.1", 2, sha256_hex("x"), 987));
        m->check_for_updates(false);
        settle(*m);
        events_.clear();
        progress_.clear();
        m->start_update();
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{"download_failed Yama dosyası bildirilenden büyük; indirme durduruldu."});
        EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
        for (const auto& p : progress_) EXPECT_LE(p.received, pack_body_cap(987));
    }
    // The body may exceed the declared size by a fixed margin. With no declared size, or one above
    // the maximum, the cap is the maximum itself.
    EXPECT_EQ(pack_body_cap(987), 987 + PACK_SIZE_MARGIN);
    EXPECT_EQ(pack_body_cap(0), MAX_PACK_BYTES);
    EXPECT_EQ(pack_body_cap(MAX_PACK_BYTES * 2), MAX_PACK_BYTES);
}

// Builds its manager by hand, because make() offers no way to set the download time-out.
TEST_F(UpdateManagerTest, ADownloadThatStallsSaysTheServerDidNotAnswerInTime) {
    UpdateSettings s;
    s.data_dir = data_dir_;
    s.server_url = server_->base();
    s.download_timeout = 0.5;
    s.unix_time = [] { return FIXED_TIME; };
    auto m = std::make_unique<UpdateManager>(s, mounter_, browser_);
    HttpSettings http;
    http.ca_file = cert_.cert;
    m->start(tree_, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));
    listen(*m);
    test::TlsTestServer::Route slow{200, "late"};
    slow.delay_ms = 2000;
    // The digest matches the late body, so if the time-out did not act, the download would not
    // fail on its digest but on the later check of the pack, with another message. The server
    // waits 2 seconds against a limit of 0.5.
    offer_and_download(*m, slow, sha256_hex("late"));
    EXPECT_EQ(events_, std::vector<std::string>{"download_failed Sunucu zamanında yanıt vermedi; indirme durduruldu."});
    EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
}

// Answers every request with one failure, for the words of each cause.
class FailingClient final : public HttpClient {
public:
    explicit FailingClient(HttpFailure failure) : failure_(failure) {}
    void set_timeout(double) override {}
    void set_limits(const HttpLimits&) override {}
    void set_download_file(const fs::path& file) override { file_ = file; }
    // Leaves a partial file when a download path was set, so the manager has something to clean
    // up. The failure is not announced here but at the next poll, so request() has returned before
    // any handler runs.
    int request(const std::string&, const std::vector<std::string>&) override {
        if (!file_.empty()) std::ofstream(file_, std::ios::binary) << "partial";
        pending_ = true;
        return 0;
    }
    bool is_busy() const override { return pending_; }
    // The length of "partial", the text written by request().
    std::int64_t downloaded_bytes() const override { return 7; }
    // -1 says that the server announced no length.
    std::int64_t body_size() const override { return -1; }
    void poll() override {
        if (!pending_) return;
        // Cleared before the signal goes out. A handler that starts another request sets it again,
        // and clearing it afterwards would lose that request.
        pending_ = false;
        HttpResult r;
        // Running out of disk or past the size cap happens while a body arrives, so those two come
        // with a normal 200. The others have no answer at all, and their 0 is the number shown in
        // messages such as "Sunucuya ulaşılamadı (0)."
        r.status = failure_ == HttpFailure::disk_full || failure_ == HttpFailure::too_large ? 200 : 0;
        r.failure = failure_;
        r.error_code = 1;
        request_completed.emit(r);
    }

private:
    HttpFailure failure_;
    fs::path file_;
    bool pending_ = false;
};

// The same cause is worded differently for a check and for a download, so each case is run twice:
// once with a failing manifest client and once with a working one beside a failing pack client.
TEST_F(UpdateManagerTest, FailuresOfAKnownCauseNameItInTheMessage) {
    struct Case {
        HttpFailure failure;
        const char* check;
        const char* download;
    };
    const std::vector<Case> cases = {
        {HttpFailure::untrusted_certificate, "Sunucunun sertifikası güvenilir değil.", "Sunucunun sertifikası güvenilir değil."},
        // The manifest's own time-out keeps its words; a download names it.
        {HttpFailure::timed_out, "Sunucuya ulaşılamadı (0).", "Sunucu zamanında yanıt vermedi; indirme durduruldu."},
        {HttpFailure::disk_full, "Diskte yer kalmadı; yama kaydedilemedi.", "Diskte yer kalmadı; yama kaydedilemedi."},
        {HttpFailure::too_large, "Sürüm bilgisi çok büyük.", "Yama dosyası bildirilenden büyük; indirme durduruldu."},
        {HttpFailure::other, "Sunucuya ulaşılamadı (0).", "Yama indirilemedi (0)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        UpdateSettings s;
        s.data_dir = data_dir_;
        s.server_url = server_->base();
        s.public_key = test::test_public_key();
        s.unix_time = [] { return FIXED_TIME; };  // the signed manifests' expiry counts from it
        UpdateManager m(s, mounter_, browser_);
        m.start(tree_, std::make_unique<FailingClient>(c.failure), std::make_unique<FailingClient>(c.failure));
        listen(m);
        events_.clear();
        m.check_for_updates(true);
        // One frame is enough, because the failing client answers at its first poll.
        tree_.step(0.02);
        EXPECT_EQ(events_, std::vector<std::string>{std::string("check_failed ") + c.check + " manual"});

        // A download needs an offer first: from a manager that answers.
        auto offering = make();
        manifest(offer_json("1.0.1", 2, "00", 10));
        offering->check_for_updates(false);
        settle(*offering);
        // Confirms that the published manifest really yields an offer, so a missing offer in the
        // next manager would not be the manifest's doing.
        ASSERT_TRUE(offering->pending_update());
        UpdateManager d(s, mounter_, browser_);
        // A real client for the manifest, while the pack client below fails; this is what lets the
        // second manager get as far as a download.
        auto manifest_client = std::make_unique<CurlHttpClient>(HttpSettings{cert_.cert});
        d.start(tree_, std::move(manifest_client), std::make_unique<FailingClient>(c.failure));
        // Takes over from the offering manager, which is still alive but is no longer recorded.
        listen(d);
        d.check_for_updates(false);
        settle(d);
        events_.clear();
        d.start_update();
        tree_.step(0.02);
        EXPECT_EQ(events_, std::vector<std::string>{std::string("download_failed ") + c.download});
        // The failing client wrote "partial" into this file, so its absence shows that the manager
        // removed it.
        EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
    }
}

// The managers here are only constructed, never started: the clean-up belongs to construction and
// needs neither network nor frames.
TEST_F(UpdateManagerTest, AnUnfinishedDownloadIsRemovedAtStartWithOneWarning) {
    write_file(updates() / "patch.pck.tmp", std::string(100 * 1024, 'p'));
    UpdateSettings s;
    s.data_dir = data_dir_;
    s.server_url = server_->base();
    s.warn = [this](const std::string& w) { warnings_.push_back(w); };
    { UpdateManager m(s, mounter_, browser_); }
    EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
    EXPECT_EQ(warnings_,
              std::vector<std::string>{"UpdateManager: Removed an unfinished download (patch.pck.tmp) left by an earlier run."});
    warnings_.clear();
    { UpdateManager m(s, mounter_, browser_); }
    EXPECT_TRUE(warnings_.empty()) << "a clean start says nothing";
}

// A stored patch is mounted only if its metadata is readable, its code is newer than the build,
// its digest matches and the mounter accepts it. Without readable JSON metadata the pack is left
// on disk unmounted. With readable but unfit metadata both files are deleted, so the next start
// does not meet them again.
TEST_F(UpdateManagerTest, StartupMountKeepsOnlyAGoodPatch) {
    const std::string pack = "pack bytes";
    const std::string sha = sha256_hex(pack);
    struct Case {
        const char* name;
        bool write_pack;
        std::optional<std::string> meta;
        bool mount_ok;
        bool mounted;
        bool pack_left;  // the pack is still on disk afterwards
        // Null means that the start must be silent, which is the case for a patch that is merely
        // out of date.
        const char* warning;
    };
    auto meta = [](const std::string& body) { return std::optional<std::string>("{" + body + "}"); };
    // Ends with a comma, so a digest field must follow it in each case that uses it.
    const std::string good = R"("base_apk_code": 1, "version": "1.0.3", "version_code": 3, )";
    const std::vector<Case> cases = {
        {"no metadata", true, std::nullopt, true, false, true, nullptr},
        {"no pack", false, meta(good + R"("sha256": ")" + sha + "\""), true, false, false, nullptr},
        {"metadata not json", true, std::optional<std::string>("{broken"), true, false, true, nullptr},
        {"metadata an array", true, std::optional<std::string>("[1, 2]"), true, false, true, nullptr},
        {"base code missing", true, meta(R"("version_code": 3, "sha256": ")" + sha + "\""), true, false, false,
         nullptr},
        {"not newer than the build", true,
         meta(R"("base_apk_code": 1, "version_code": 1, "sha256": ")" + sha + "\""), true, false, false, nullptr},
        {"digest missing", true, meta(R"("base_apk_code": 1, "version_code": 3)"), true, false, false,
         "UpdateManager: Local patch SHA256 mismatch, clearing stale patch."},
        {"digest empty", true, meta(good + R"("sha256": "  ")"), true, false, false,
         "UpdateManager: Local patch SHA256 mismatch, clearing stale patch."},
        {"digest wrong", true, meta(good + R"("sha256": ")" + sha256_hex("other") + "\""), true, false, false,
         "UpdateManager: Local patch SHA256 mismatch, clearing stale patch."},
        {"digest upper case with blanks", true, meta(good + R"("sha256": "  )" + upper(sha) + " \""), true, true,
         true, nullptr},
        {"mount fails", true, meta(good + R"("sha256": ")" + sha + "\""), false, false, false,
         "UpdateManager: Failed to mount patch.pck, clearing."},
        {"a version name no button can show", true,
         meta(R"("base_apk_code": 1, "version": ")" + std::string(update_limits::MAX_VERSION_BYTES + 1, '7') +
              R"(", "version_code": 3, "sha256": ")" + sha + "\""),
         true, false, false, "UpdateManager: Stored patch has an unusable version name, clearing."},
        {"metadata of a 100 KB version name", true,
         meta(R"("base_apk_code": 1, "version": ")" + std::string(100 * 1024, '7') + R"(", "version_code": 3, "sha256": ")" +
              sha + "\""),
         true, false, false, "UpdateManager: Stored patch has unusable metadata, clearing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, because several of them leave files behind on
        // purpose.
        fs::remove_all(updates());
        fs::create_directories(updates());
        if (c.write_pack) write_file(updates() / "patch.pck", pack);
        if (c.meta) write_file(updates() / "patch_meta.json", *c.meta);
        warnings_.clear();
        mounter_.log.clear();
        mounter_.succeed = c.mount_ok;

        UpdateSettings s;
        s.data_dir = data_dir_;
        s.server_url = server_->base();
        s.warn = [this](const std::string& w) { warnings_.push_back(w); };
        // The whole decision is made in the constructor; no start and no frame is needed before
        // the results are read.
        UpdateManager m(s, mounter_, browser_);

        EXPECT_EQ(m.is_patch_loaded(), c.mounted);
        // Without a patch the version falls back to the packaged 1.0.0 with code 1; with one, the
        // name and the code both come from the metadata.
        EXPECT_EQ(m.get_display_version(), c.mounted ? "v1.0.3 (OTA)" : "v1.0.0");
        EXPECT_EQ(m.active_version_code(), c.mounted ? 3 : 1);
        EXPECT_EQ(fs::exists(updates() / "patch.pck"), c.pack_left);
        // Clearing removes the metadata with the pack; a pack never looked at keeps both.
        if (c.meta) {
            // The metadata survives in two situations: the pack was left alone too, or there was
            // no pack to look at. In the "no pack" case pack_left is false but write_pack is false
            // as well, so the file is expected to stay.
            EXPECT_EQ(fs::exists(updates() / "patch_meta.json"), c.pack_left || !c.write_pack);
        }
        if (c.warning)
            EXPECT_EQ(warnings_, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(warnings_.empty());
    }
}

// A patch that mounts but whose content the game cannot load is taken off
// and deleted: the packaged content and version stand, now and next start.
TEST_F(UpdateManagerTest, ARefusedPatchLeavesThePackagedVersion) {
    const std::string pack = "pack bytes";
    fs::create_directories(updates());
    write_file(updates() / "patch.pck", pack);
    write_file(updates() / "patch_meta.json",
               R"({"base_apk_code": 1, "version": "1.0.3", "version_code": 3, "sha256": ")" + sha256_hex(pack) + "\"}");
    UpdateSettings s;
    s.data_dir = data_dir_;
    s.server_url = server_->base();
    s.warn = [this](const std::string& w) { warnings_.push_back(w); };
    // The constructor mounts the patch; its digest and codes are all in order, so the refusal
    // below concerns content alone.
    UpdateManager m(s, mounter_, browser_);
    ASSERT_TRUE(m.is_patch_loaded());
    m.refuse_patch("cards.json: 3: text is missing");
    EXPECT_FALSE(m.is_patch_loaded());
    EXPECT_EQ(m.get_display_version(), "v1.0.0");
    EXPECT_EQ(m.active_version_code(), 1);
    // The pack is taken off through the mounter as well as deleted, so its files no longer cover
    // the packaged ones in this run.
    EXPECT_EQ(mounter_.log, (std::vector<std::string>{"mount patch.pck", "unmount patch.pck"}));
    EXPECT_FALSE(fs::exists(updates() / "patch.pck"));
    EXPECT_FALSE(fs::exists(updates() / "patch_meta.json"));
    ASSERT_EQ(warnings_.size(), 1u);
    // Only the prefix is compared, which leaves the wording of the warning free.
    EXPECT_TRUE(warnings_[0].starts_with("UpdateManager: ")) << warnings_[0];
    m.refuse_patch("again");  // nothing mounted: nothing to do
    EXPECT_EQ(warnings_.size(), 1u);
}

// Not a field of a manifest is believed before its signature, expiry and age
// pass: a refused manifest offers nothing, so nothing is downloaded and no
// dialog opens, and the player who asked is told why.
TEST_F(UpdateManagerTest, OnlyASignedUnexpiredManifestNoOlderThanTheLastIsRead) {
    first_check_delay_ = 1e9;  // only the checks this test makes
    const std::string pack = make_pack();
    server_->route("/files/patch.pck", {200, pack});
    const std::string bare = offer_json("1.0.1", 2, sha256_hex(pack), 0);
    const std::string offer = test::with_expiry(bare, FRESH);
    std::string one_byte_off = offer;
    // Changes the last digit of the version, so 1.0.1 becomes 1.0.2. The text keeps its length and
    // is still valid JSON, which leaves the signature as the one thing that can tell.
    one_byte_off[one_byte_off.find("1.0.1") + 4] = '2';
    const fs::path other_key = data_dir_ / "keys" / "other.key";
    fs::create_directories(other_key.parent_path());
    std::string error;
    // A second genuine key pair. Its signatures are well formed, so they must fail because of the
    // key and not because of their format.
    ASSERT_TRUE(ota::generate_key_pair(other_key, data_dir_ / "keys" / "other.key.pub", error)) << error;
    const std::string forced_apk = test::with_expiry(
        R"({"min_apk_version_code": 2, "version": "9.9.9", "force": true, "apk_url": "https://evil.example/app"})",
        FRESH);
    // One second before the fixed clock. The next line expires exactly on the clock and is refused
    // too: a manifest is valid only while the time is before its expiry.
    const std::string expired = test::with_expiry(bare, "2025-12-29T23:59:59Z");
    const std::string expiring_now = test::with_expiry(bare, "2025-12-30T00:00:00Z");

    const std::string refused = "check_failed Güncelleme imzası doğrulanamadı. manual";
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> signature;  // none: the server has no signature file
        // The code written to manifest_accepted.json before the manager starts; none means that no
        // manifest has been accepted yet. A lower code is refused, an equal one is not.
        std::optional<int> accepted_before;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"good signature", offer, test::signature_of(offer), std::nullopt, "update_available pck 1.0.1"},
        {"no signature file", offer, std::nullopt, std::nullopt, refused},
        {"a signature over other bytes", offer, test::signature_of(offer + "\n"), std::nullopt, refused},
        {"a byte changed after signing", one_byte_off, test::signature_of(offer), std::nullopt, refused},
        {"signed by another key", offer, test::signature_of(offer, other_key), std::nullopt, refused},
        {"a signature file that is none", offer, std::string("<html>Not Found</html>"), std::nullopt, refused},
        {"a forced base-build offer, unsigned", forced_apk, std::nullopt, std::nullopt, refused},
        {"a forced base-build offer, signed by another key", forced_apk, test::signature_of(forced_apk, other_key),
         std::nullopt, refused},
        {"expired", expired, test::signature_of(expired), std::nullopt,
         "check_failed Sürüm bilgisinin süresi dolmuş (2025-12-29T23:59:59Z). manual"},
        {"expiring this second", expiring_now, test::signature_of(expiring_now), std::nullopt,
         "check_failed Sürüm bilgisinin süresi dolmuş (2025-12-30T00:00:00Z). manual"},
        {"no expiry", bare, test::signature_of(bare), std::nullopt,
         "check_failed Sürüm bilgisinin geçerlilik tarihi okunamadı. manual"},
        {"older than the last accepted", offer, test::signature_of(offer), 3,
         "check_failed Sürüm bilgisi daha önce alınandan eski (2 < 3). manual"},
        {"as old as the last accepted", offer, test::signature_of(offer), 2, "update_available pck 1.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets what the previous case accepted, which would otherwise count as the last
        // accepted code here.
        fs::remove_all(updates());
        const fs::path accepted = updates() / "manifest_accepted.json";
        if (c.accepted_before)
            write_file(accepted, R"({"version_code": )" + std::to_string(*c.accepted_before) + "}");
        // Set directly rather than through manifest(), which would add an expiry and a good
        // signature.
        server_->route("/ota/version.json", {200, c.body, "application/json"});
        server_->route("/ota/version.json.sig", c.signature ? test::TlsTestServer::Route{200, *c.signature}
                                                            : test::TlsTestServer::Route{404, "Not Found"});
        events_.clear();
        browser_.urls.clear();
        auto m = make();
        // The server and its list of requests are shared by the cases, so only requests from this
        // point on belong to the current one.
        const auto requests_before = server_->seen().size();
        m->check_for_updates(true);
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{c.expected});
        // The expected text doubles as the verdict: a case that ends in an offer is one whose
        // manifest was accepted.
        const bool trusted = c.expected.starts_with("update_available");
        EXPECT_EQ(m->pending_update().has_value(), trusted);
        // The offer's code is 2, so acceptance stores 2. A refusal must leave the earlier value,
        // or the missing file, as it was.
        EXPECT_EQ(last_accepted_code(accepted), trusted ? std::optional<int>(2) : c.accepted_before)
            << "only an accepted manifest is remembered";
        if (trusted) continue;
        // With nothing pending, the dialog's button has nothing to start.
        m->start_update();
        settle(*m);
        // start_update adds no event of its own when nothing is pending, so the refusal stays the
        // single entry.
        EXPECT_EQ(events_.size(), 1u);
        EXPECT_TRUE(browser_.urls.empty());
        const auto seen = server_->seen();
        for (auto i = requests_before; i < seen.size(); ++i) EXPECT_NE(seen[i].path, "/files/patch.pck");
        EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
    }
}

// The automatic check is refused as quietly as any failed automatic check,
// and an accepted manifest keeps a replayed older one out after a restart.
TEST_F(UpdateManagerTest, AReplayedOlderManifestIsRefusedAfterARestart) {
    first_check_delay_ = 1e9;
    // Has no pack, so it offers nothing, yet it is signed and in date and its code 3 is still
    // remembered.
    manifest(R"({"version": "1.0.3", "version_code": 3, "pck_url": ""})");
    {
        // The block ends the first manager's life. What the next one knows about code 3 can only
        // come from the file on disk.
        auto m = make();
        m->check_for_updates(false);
        settle(*m);
    }
    EXPECT_EQ(events_, std::vector<std::string>{"no_update 1.0.0 auto"});
    EXPECT_EQ(last_accepted_code(updates() / "manifest_accepted.json"), 3);

    // Correctly signed and not expired, so its lower code is the one reason to refuse it.
    manifest(R"({"version": "1.0.2", "version_code": 2, "pck_url": "https://c/p.pck"})");
    events_.clear();
    auto m = make();
    m->check_for_updates(false);
    settle(*m);
    EXPECT_EQ(events_, std::vector<std::string>{"check_failed Sürüm bilgisi daha önce alınandan eski (2 < 3). auto"});
    EXPECT_FALSE(m->pending_update().has_value());
}

// One manager goes through the cases in turn. A newer base build is offered before any patch, a
// patch needs both a newer code and an address, and fields missing from a valid object count as
// nothing to offer.
TEST_F(UpdateManagerTest, ManifestDecisions) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string expected;
    };
    // Left without braces so that it can be put into several manifests.
    const std::string pck = R"("pck_url": "https://cdn.example/p.pck")";
    const std::vector<Case> cases = {
        {"newer base application comes first",
         R"({"min_apk_version_code": 2, "version": "2.0.0", "version_code": 5, )" + pck + "}", 200,
         "update_available apk 2.0.0"},
        {"same code as the build", R"({"version_code": 1, )" + pck + "}", 200, "no_update 1.0.0 manual"},
        {"newer code without a pack", R"({"version_code": 2, "pck_url": ""})", 200, "no_update 1.0.0 manual"},
        {"newer patch", R"({"version": "1.0.1", "version_code": 2.9, )" + pck + "}", 200,
         "update_available pck 1.0.1"},
        {"status 404", "{}", 404, "check_failed Sunucuya ulaşılamadı (404). manual"},
        {"not an object", "[1, 2, 3]", 200, "check_failed Sürüm bilgisi okunamadı. manual"},
        {"not json", "<html>", 200, "check_failed Sürüm bilgisi okunamadı. manual"},
        {"empty object", "{}", 200, "no_update 1.0.0 manual"},
        {"base code beyond 64 bits", R"({"min_apk_version_code": 18446744073709551615, "version": "9.0.0"})", 200,
         "update_available apk 9.0.0"},
    };
    auto m = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        // Without this the second case, with code 1, would be refused as older than the code 5 of
        // the first.
        fs::remove(m->accepted_manifest_path());  // each case is a server's first answer
        manifest(c.body, c.status);
        m->check_for_updates(true);
        // The call only starts the check, and the answer arrives during later frames.
        EXPECT_TRUE(m->is_checking());
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{c.expected});
        // A failed check keeps the earlier offer, so what is pending then says nothing about the
        // current case: the 404 follows a case that left a patch on offer.
        if (c.expected.rfind("check_failed", 0) != 0) {
            EXPECT_EQ(m->pending_update().has_value(), c.expected.rfind("update_available", 0) == 0);
        }
    }
}

TEST_F(UpdateManagerTest, OfferRecordsCarryTheManifestAndItsDefaults) {
    auto m = make();
    manifest(R"({"min_apk_version_code": 3, "version": "2.0.0", "force": true, "apk_size_bytes": 12345678,
                 "apk_sha256": "abc", "page_url": "https://veldar.example/indir", "pck_url": "x"})");
    m->check_for_updates(false);
    settle(*m);
    ASSERT_EQ(offers_.size(), 1u);
    // Copied, because the next offer may make the vector move its elements and a reference into it
    // would then dangle.
    const PendingUpdate apk = offers_[0];
    EXPECT_EQ(apk.kind, "apk");
    // The manifest names no version_code, so the record carries the code of the running build.
    EXPECT_EQ(apk.version_code, 1);
    EXPECT_EQ(apk.min_apk_version_code, 3);
    EXPECT_TRUE(apk.force);
    // The built-in text that is used when the manifest has no notes.
    EXPECT_EQ(apk.notes, "İyileştirmeler ve yeni içerikler.");
    EXPECT_EQ(apk.size_bytes, 12345678);
    EXPECT_EQ(apk.url, "https://veldar.example/indir") << "apk_url falls back to page_url";
    EXPECT_EQ(apk.sha256, "abc");

    manifest(R"({"version": "1.0.4", "version_code": 4, "notes": "Yeni kartlar.", "pck_url": "https://c/p.pck",
                 "pck_size_bytes": 2048, "pck_sha256": "DEF", "force": "yes"})");
    m->check_for_updates(false);
    settle(*m);
    ASSERT_EQ(offers_.size(), 2u);
    const PendingUpdate pck = offers_[1];
    EXPECT_EQ(pck.kind, "pck");
    EXPECT_EQ(pck.version_code, 4);
    EXPECT_FALSE(pck.force) << "a value of the wrong type counts as missing";
    EXPECT_EQ(pck.notes, "Yeni kartlar.");
    EXPECT_EQ(pck.size_bytes, 2048);
    EXPECT_EQ(pck.url, "https://c/p.pck");
    // The digest is passed on as written; trimming and case are dealt with when the pack is
    // compared.
    EXPECT_EQ(pck.sha256, "DEF");
    // Without a page_url the server's root page is used.
    EXPECT_EQ(pck.page_url, server_->base() + "/");

    // A check that fails keeps the offer; one that offers nothing empties it.
    manifest("{}", 500);
    m->check_for_updates(false);
    settle(*m);
    EXPECT_TRUE(m->pending_update().has_value());
    manifest(R"({"version_code": 4})");  // the same release, its patch withdrawn
    m->check_for_updates(false);
    settle(*m);
    EXPECT_FALSE(m->pending_update().has_value());
}

TEST_F(UpdateManagerTest, FirstCheckComesAfterOneAndAHalfSecondsUncachedAndAlone) {
    manifest("{}");
    auto m = make();
    for (int i = 0; i < 79; ++i) tree_.step(0.02);  // 1.58 s
    EXPECT_FALSE(m->is_checking());
    tree_.step(0.02);
    // 80 steps add up to 1.6 s only approximately in floating point. The 81st takes the sum to
    // 1.62 s and clearly past the delay.
    tree_.step(0.02);
    EXPECT_TRUE(m->is_checking());
    // A second check while one runs starts nothing; the player who asked for
    // it hears the running one's answer.
    m->check_for_updates(true);
    settle(*m);
    // A single event, marked manual: the automatic check that was already running took on the
    // player's request.
    EXPECT_EQ(events_, std::vector<std::string>{"no_update 1.0.0 manual"});

    // The manifest, then its signature, both past every cache.
    const auto seen = server_->seen();
    // Two requests in all, so the second call sent nothing of its own.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/ota/version.json");
    EXPECT_EQ(seen[1].path, "/ota/version.json.sig");
    for (const auto& request : seen) {
        // The t parameter carries the clock's time, so the address changes from one moment to the
        // next and a stored copy does not match. The signature is fetched with the same treatment
        // as the manifest.
        EXPECT_EQ(request.query_t, std::to_string(FIXED_TIME));
        EXPECT_EQ(request.cache_control, "no-cache");
    }
}

TEST_F(UpdateManagerTest, TheFirstCheckWaitsUntilTheTitleHasBeenDrawn) {
    manifest("{}");
    auto m = make();
    // A first frame that took long (a slow first start): its picture is drawn
    // only after its step, so nothing may go online within it.
    tree_.step(5.0);
    EXPECT_FALSE(m->is_checking());
    EXPECT_TRUE(server_->seen().empty());
    tree_.step(0.02);
    // The long first frame has already used up the delay, so the very next frame starts the check.
    EXPECT_TRUE(m->is_checking());
    settle(*m);
    EXPECT_EQ(events_, std::vector<std::string>{"no_update 1.0.0 auto"});
}

TEST_F(UpdateManagerTest, ChecksThatCannotSucceed) {
    {
        SCOPED_TRACE("a server that never answers");
        // Declared before the manager, so the port stays open until the manager is gone. The
        // connection succeeds but the TLS handshake gets no reply, which leaves only the manifest
        // time-out to end the check.
        test::SilentPort silent;
        auto m = make(silent.base(), 0.5);
        m->check_for_updates(true);
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{"check_failed Sunucuya ulaşılamadı (0). manual"});
    }
    {
        SCOPED_TRACE("a certificate nobody vouches for");
        events_.clear();
        manifest("{}");
        // The server is healthy and the manifest is signed; the missing CA file is the only
        // difference from an ordinary check.
        auto m = make({}, 12.0, false);
        m->check_for_updates(false);
        settle(*m);
        EXPECT_EQ(events_, std::vector<std::string>{"check_failed Sunucunun sertifikası güvenilir değil. auto"});
    }
    {
        SCOPED_TRACE("an address the client refuses");
        events_.clear();
        auto m = make("ftp://127.0.0.1");
        m->check_for_updates(true);
        // A refused address is reported within the call itself, so no frame has to be stepped
        // before the result is read.
        EXPECT_FALSE(m->is_checking());
        EXPECT_EQ(events_, std::vector<std::string>{"check_failed Bağlantı başlatılamadı (kod 1). manual"});
    }
}

TEST_F(UpdateManagerTest, DownloadIsVerifiedStoredDescribedAndMounted) {
    const std::string pack = make_pack();
    const std::string sha = sha256_hex(pack);
    server_->route("/files/patch.pck", {200, pack});
    // The digest is upper case with blanks around it. "\\t" reaches the manifest as the JSON
    // escape \t and becomes a tab when parsed, so the comparison has to trim and ignore case.
    manifest(offer_json("1.0.1", 2, "  " + upper(sha) + "\\t", static_cast<std::int64_t>(pack.size())));
    auto m = make();
    m->check_for_updates(true);
    settle(*m);
    ASSERT_EQ(events_, std::vector<std::string>{"update_available pck 1.0.1"});

    m->start_update();
    EXPECT_TRUE(m->is_downloading());
    // The folder did not exist before; the manager creates it to hold the unfinished file.
    EXPECT_TRUE(fs::is_directory(updates()));
    settle(*m);
    EXPECT_EQ(events_.back(), "download_complete pck 1.0.1");
    ASSERT_FALSE(progress_.empty());
    // Completion is announced as 1 of 1 rather than in bytes, so a listener reaches a ratio of
    // exactly 1 whatever the sizes were.
    EXPECT_EQ(progress_.back().received, 1);
    EXPECT_EQ(progress_.back().total, 1);
    EXPECT_DOUBLE_EQ(progress_.back().ratio, 1.0);

    EXPECT_EQ(read_file(updates() / "patch.pck"), pack);
    EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
    // The exact text matters, since the next start reads it back: keys in alphabetical order, tabs
    // for indentation, and the digest in its plain lower-case form instead of the padded one from
    // the manifest.
    EXPECT_EQ(read_file(updates() / "patch_meta.json"),
              "{\n\t\"base_apk_code\": 1,\n\t\"installed_at\": \"2025-12-30T00:00:00\",\n\t\"sha256\": \"" + sha +
                  "\",\n\t\"version\": \"1.0.1\",\n\t\"version_code\": 2\n}");
    EXPECT_EQ(mounter_.log, std::vector<std::string>{"mount patch.pck"});
    EXPECT_TRUE(m->is_patch_loaded());
    EXPECT_EQ(m->get_display_version(), "v1.0.1 (OTA)");

    // The mounted patch's code counts for the next check.
    events_.clear();
    m->check_for_updates(true);
    settle(*m);
    // The manifest still offers code 2, but the mounted patch already has that code, and its
    // version is the one reported.
    EXPECT_EQ(events_, std::vector<std::string>{"no_update 1.0.1 manual"});

    // The next start mounts the stored patch.
    mounter_.log.clear();
    UpdateSettings s;
    s.data_dir = data_dir_;
    s.server_url = server_->base();
    // A second manager on the same folder acts as the next start; constructing it is enough to
    // mount the patch.
    UpdateManager next(s, mounter_, browser_);
    EXPECT_EQ(next.get_display_version(), "v1.0.1 (OTA)");
    EXPECT_EQ(mounter_.log, std::vector<std::string>{"mount patch.pck"});
}

// After each failure the disk, the mounter and the version are as before, and the offer is kept.
// An offer without a digest fails in the same way as one with a wrong digest.
TEST_F(UpdateManagerTest, FailedDownloadsLeaveNothingBehindAndCanBeRetried) {
    const std::string pack = make_pack();
    const std::string sha = sha256_hex(pack);
    auto m = make();
    struct Case {
        const char* name;
        std::string digest;
        int status;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no digest in the offer", "", 200, "download_failed Dosya doğrulama (SHA256) başarısız."},
        {"a digest of other bytes", sha256_hex("x"), 200, "download_failed Dosya doğrulama (SHA256) başarısız."},
        {"status 404", sha, 404, "download_failed Yama indirilemedi (404)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 404 comes with the real pack as its body, so matching bytes must not make up for a
        // bad status.
        offer_and_download(*m, {c.status, pack}, c.digest);
        EXPECT_EQ(events_, std::vector<std::string>{c.expected});
        EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
        EXPECT_FALSE(fs::exists(updates() / "patch.pck"));
        EXPECT_TRUE(mounter_.log.empty());
        EXPECT_TRUE(m->pending_update().has_value()) << "the offer stays for a retry";
        EXPECT_EQ(m->get_display_version(), "v1.0.0");
    }
    // The same offer once the server has it.
    server_->route("/files/patch.pck", {200, pack});
    events_.clear();
    // No new check is made. The offer kept is that of the last case, which carries the right
    // digest, so the order of the cases matters here.
    m->start_update();
    settle(*m);
    EXPECT_EQ(events_, std::vector<std::string>{"download_complete pck 1.0.1"});
}

TEST_F(UpdateManagerTest, TransfersThatEndBadlySayWhatHappened) {
    // The padding makes the body clearly longer than the 16384 bytes after which the connection is
    // cut. The digest is computed over the padded bytes, so it gives no reason to fail.
    const std::string pack = make_pack() + std::string(64 * 1024, 'x');
    test::TlsTestServer::Route away{302, "moved"};
    away.location = "http://updates.example/files/patch.pck";
    test::TlsTestServer::Route cut{200, pack};
    cut.chunk = 4096;
    // The announced length is what allows the message to give a total, and what shows the client
    // that the body ended too soon.
    cut.announce_length = true;
    // Four pieces of 4096 bytes, which the message gives as 16.0 KB.
    cut.cut_after = 16384;
    struct Case {
        const char* name;
        test::TlsTestServer::Route route;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"redirect to plain http", away,
         "download_failed Yama indirilemedi: izin verilmeyen bir adrese yönlendirildi."},
        {"connection cut", cut,
         "download_failed İndirme yarıda kesildi (16.0 KB / " +
             UpdateManager::format_bytes(static_cast<std::int64_t>(pack.size())) + ")."},
    };
    auto m = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer_and_download(*m, c.route, sha256_hex(pack));
        EXPECT_EQ(events_, std::vector<std::string>{c.expected});
        EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
        EXPECT_FALSE(fs::exists(updates() / "patch.pck"));
    }

    // The manifest in the same voice.
    server_->route("/ota/version.json", away);
    events_.clear();
    m->check_for_updates(true);
    settle(*m);
    EXPECT_EQ(events_, std::vector<std::string>{"check_failed Sunucu izin verilmeyen bir adrese yönlendirdi. manual"});
}

// The digest matches for every pack here, so only the inspection of its contents can turn it down.
// The player sees one message for all the reasons.
TEST_F(UpdateManagerTest, APackThatIsNotPurelyGameAssetsIsNeverStored) {
    using test::ZipEntry;
    const std::string good = R"({"patched": true})";
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
    };
    // Empty files with harmless names, so that their number is the only thing to object to.
    std::vector<ZipEntry> crowd;
    for (int i = 0; i < 4097; ++i) crowd.push_back({"assets/f" + std::to_string(i), ""});
    const std::vector<Case> cases = {
        {"climbs out", {{"assets/data/tactics.json", good}, {"../escape.json", "x"}}},
        {"climbs out from inside", {{"assets/../../escape.json", "x"}}},
        {"absolute path", {{"/etc/cron.d/x", "x"}}},
        {"outside the asset folders", {{"data/tactics.json", good}}},
        {"backslash", {{"assets\\..\\x", "x"}}},
        {"unpacks to too much", {{"assets/a.bin", "a", 200u << 20}, {"assets/b.bin", "b", 100u << 20}}},
        {"too many entries", crowd},
        {"not a zip at all", {}},
    };
    auto m = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list marks the case that is not an archive; the others are built as real ZIP
        // files with bad names or sizes.
        const std::string pack = c.entries.empty() ? std::string("plain bytes") : test::make_zip(c.entries);
        offer_and_download(*m, {200, pack}, sha256_hex(pack));
        EXPECT_EQ(events_, std::vector<std::string>{"download_failed Yama paketi denetimi başarısız."});
        EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
        EXPECT_FALSE(fs::exists(updates() / "patch.pck"));
        EXPECT_FALSE(fs::exists(updates() / "patch_meta.json"));
        EXPECT_TRUE(mounter_.log.empty());
        EXPECT_TRUE(m->pending_update().has_value());
    }
}

// Names must lie under assets/ or shaders/, with no empty, "." or ".." part, no backslash, colon
// or NUL. The longest that passes has 255 characters, 7 for "assets/" and 248 more. A slash at the
// end marks a folder and does not count as another level. The name with a NUL is built with an
// explicit length of 10, or it would end at the NUL and look valid.
TEST(PackCheck, EntryNames) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"assets/data/tactics.json", true}, {"shaders/button_3d.frag", true}, {"assets/fonts/", true},
        {"assets/", true},                  {"assets", false},                {"assetsx/a", false},
        {"/assets/a", false},               {"assets//a", false},             {"assets/./a", false},
        {"assets/a/..", false},             {"assets/../a", false},           {"assets/a\\b", false},
        {std::string("assets/a\0b", 10), false}, {"assets/C:x", false},       {"Assets/a", false},
        {"assets//", false},                {"shaders//", false},             {"assets/a//", false},
        // Long and deep names: the last that passes and the first that does not.
        {"assets/" + std::string(248, 'a'), true}, {"assets/" + std::string(249, 'a'), false},
        {"assets/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", true}, {"assets/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", false},
        {"assets/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/", true},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(is_pack_entry_name(name), ok) << name;
}

TEST(PackCheck, ReadsTheCentralDirectoryOfARealPackAndRefusesBrokenOnes) {
    const auto zip = test::make_zip({{"assets/data/a.json", "{}"}, {"shaders/s.frag", "void main(){}"}});
    const auto verdict = check_pack_bytes(zip);
    EXPECT_TRUE(verdict.ok) << verdict.reason;
    EXPECT_EQ(verdict.entries, 2u);
    // The unpacked sizes added up: 2 bytes for "{}" and 13 for "void main(){}".
    EXPECT_EQ(verdict.total_bytes, 15u);
    // Cut anywhere, the pack no longer reads.
    for (std::size_t keep : {std::size_t{0}, std::size_t{21}, zip.size() / 2, zip.size() - 1})
        EXPECT_FALSE(check_pack_bytes(std::string_view(zip).substr(0, keep)).ok) << keep;
    // A comment after the end record is allowed; one that runs past the end is not.
    auto commented = zip;
    // The last two bytes of the end record give the length of the comment, low byte first. Setting
    // it to 3 promises three bytes that are missing here and are supplied by "abc" below.
    commented[commented.size() - 2] = 3;
    EXPECT_FALSE(check_pack_bytes(commented).ok);
    EXPECT_TRUE(check_pack_bytes(commented + "abc").ok);
}

TEST(PackCheck, ADirectoryThatDoesNotEndAtTheEndRecordIsRefused) {
    // A reader that meets a gap before the end record takes it for data
    // prepended to the archive and reads the directory that ends there: here
    // a second one, naming a path outside the game's folders.
    const auto zip = test::make_zip({{"assets/a", "{}"}});
    // The end record is 22 bytes long when it has no comment, and it is the last thing in the
    // file.
    const std::size_t end_at = zip.size() - 22;
    // A directory entry has 46 fixed bytes followed by the name; "assets/a" has 8.
    const std::size_t directory_size = 46 + 8;
    std::string lookalike = zip.substr(end_at - directory_size, directory_size);
    // The new name also has 8 characters, so the lengths stored in the entry stay correct and the
    // copy reads as a proper directory.
    lookalike.replace(46, 8, "../../ab");
    // The second directory sits between the real one and the end record, whose offset and size
    // still describe the first. The check has to notice that the two do not meet.
    const std::string gapped = zip.substr(0, end_at) + lookalike + zip.substr(end_at);
    EXPECT_FALSE(check_pack_bytes(gapped).ok);
    EXPECT_TRUE(check_pack_bytes(zip).ok);
}

TEST_F(UpdateManagerTest, AStoredPatchThatCannotBeReplacedIsReported) {
    const std::string pack = make_pack();
    server_->route("/files/patch.pck", {200, pack});
    manifest(offer_json("1.0.1", 2, sha256_hex(pack), 0));
    // A directory where the pack belongs cannot be removed or renamed over.
    write_file(updates() / "patch.pck" / "in_the_way", "x");
    auto m = make();
    m->check_for_updates(false);
    settle(*m);
    events_.clear();
    m->start_update();
    settle(*m);
    ASSERT_EQ(events_.size(), 1u);
    // The number is the system's error code for a path that is a directory, taken from errno's
    // constant rather than written out.
    EXPECT_EQ(events_[0], "download_failed Yama dosyası kaydedilemedi (kod " + std::to_string(EISDIR) + ").");
    EXPECT_FALSE(fs::exists(updates() / "patch.pck.tmp"));
    EXPECT_TRUE(mounter_.log.empty());
    // The failure comes before mounting, so the packaged version keeps running.
    EXPECT_FALSE(m->is_patch_loaded());
}

TEST_F(UpdateManagerTest, DownloadsThatCannotStart) {
    auto m = make();
    manifest(R"({"version_code": 2, "pck_url": "file:///etc/passwd", "pck_sha256": "00"})");
    m->check_for_updates(false);
    settle(*m);
    events_.clear();
    m->start_update();
    // A file address is refused when the request is made, so the failure is announced inside
    // start_update and no frame is needed.
    EXPECT_FALSE(m->is_downloading());
    EXPECT_EQ(events_, std::vector<std::string>{"download_failed İndirme başlatılamadı (kod 1)."});

    // Without an offer there is nothing to start.
    manifest(R"({"version_code": 2})");
    m->check_for_updates(false);
    settle(*m);
    events_.clear();
    m->start_update();
    EXPECT_FALSE(m->is_downloading());
    EXPECT_TRUE(events_.empty());
}

TEST_F(UpdateManagerTest, ProgressIsSpacedAndItsTotalIsTheAnnouncedLengthOrTheOfferedSize) {
    std::string noise(200 * 1024, '\0');
    // Fills the file with a repeating pattern of byte values; only its size matters to this test.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7);
    const std::string pack = test::make_zip({{"assets/noise.bin", noise}});
    const auto size = static_cast<std::int64_t>(pack.size());
    struct Case {
        const char* name;
        bool announced;
        // In the second case 1024 less than the real size, so the test can tell which of the two
        // numbers was used as the total.
        std::int64_t offered;
    };
    // The record's size is only the stand-in for a length the server keeps to itself.
    const std::vector<Case> cases = {{"no announced length", false, size}, {"announced length", true, size - 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the patch installed by the first case would be mounted in the second, and code
        // 2 would no longer be an update.
        fs::remove_all(updates());
        progress_.clear();
        events_.clear();
        // In order: status, body, type, pieces of 8 KiB, a 15 ms pause before each, no initial
        // delay. The 200 KiB need at least 25 pieces, about 0.4 s in real time, which spans many
        // frames.
        test::TlsTestServer::Route route{200, pack, "application/octet-stream", 8 * 1024, 15, 0};
        route.announce_length = c.announced;
        server_->route("/files/patch.pck", route);
        manifest(offer_json("1.0.1", 2, sha256_hex(pack), c.offered));
        auto m = make();
        m->check_for_updates(false);
        settle(*m);
        m->start_update();
        settle(*m);
        ASSERT_EQ(events_.back(), "download_complete pck 1.0.1");
        ASSERT_GE(progress_.size(), 3u);
        // The last entry is left out, because it is the closing 1 of 1 and not a byte count.
        for (std::size_t i = 0; i + 1 < progress_.size(); ++i) {
            // Before the first byte the announced length may not be known yet, so the total is
            // compared only after that.
            if (progress_[i].received > 0) {
                EXPECT_EQ(progress_[i].total, size) << i;
            }
            EXPECT_GE(progress_[i].ratio, 0.0);
            EXPECT_LE(progress_[i].ratio, 1.0);
            if (i > 0) {
                // Reports are at least 0.08 simulated seconds apart; the tiny allowance absorbs
                // rounding in the sum of frame lengths.
                EXPECT_GE(progress_[i].at - progress_[i - 1].at, 0.08 - 1e-9);
                EXPECT_GE(progress_[i].received, progress_[i - 1].received);
            }
        }
        // The entry before the closing one must hold real bytes, so the bar moved before it jumped
        // to the end.
        EXPECT_GT(progress_[progress_.size() - 2].received, 0);
    }
}

TEST_F(UpdateManagerTest, ACheckEndingDuringADownloadDoesNotChangeWhatIsJudged) {
    const std::string pack = make_pack();
    // Shared, because the server copies the route for each request and waits on the gate from its
    // own thread while the test holds it too.
    auto gate = std::make_shared<test::Gate>();
    server_->route("/files/patch.pck", {200, pack, "application/octet-stream", 0, 0, 0, gate});
    manifest(offer_json("1.0.1", 2, sha256_hex(pack), static_cast<std::int64_t>(pack.size())));
    auto m = make();
    m->check_for_updates(false);
    settle(*m);
    events_.clear();

    // A second check is in flight when the download starts, and ends with no
    // offer while the patch is held back.
    manifest(R"({"version_code": 2})");
    m->check_for_updates(true);
    // The download starts from the offer still pending from the first check, before the second
    // check's answer takes that offer away.
    m->start_update();
    ASSERT_TRUE(m->is_downloading());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // settle() cannot be used here: it also waits for the download, which the gate is holding
    // back.
    while (m->is_checking() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        tree_.step(0.02);
    }
    EXPECT_EQ(events_, std::vector<std::string>{"no_update 1.0.0 manual"});
    EXPECT_FALSE(m->pending_update().has_value());
    ASSERT_TRUE(m->is_downloading());

    gate->open();
    settle(*m);
    EXPECT_EQ(events_.back(), "download_complete pck 1.0.1");
    EXPECT_EQ(m->get_display_version(), "v1.0.1 (OTA)");
    // The pending offer is already gone, so the code, the version and the digest must come from
    // what was noted when the download began.
    EXPECT_NE(read_file(updates() / "patch_meta.json").find("\"version_code\": 2"), std::string::npos);
}

TEST_F(UpdateManagerTest, ANewPatchReplacesTheMountedOne) {
    // Not a ZIP archive, yet it mounts below: at startup a stored patch is judged by its metadata
    // and digest.
    const std::string old_pack = "old pack";
    write_file(updates() / "patch.pck", old_pack);
    write_file(updates() / "patch_meta.json", R"({"base_apk_code": 1, "version": "1.0.1", "version_code": 2,
                                                  "sha256": ")" + sha256_hex(old_pack) + "\"}");
    const std::string pack = make_pack(R"({"patched": 3})");
    server_->route("/files/patch.pck", {200, pack});
    manifest(offer_json("1.0.3", 3, sha256_hex(pack), 0));
    auto m = make();
    ASSERT_EQ(m->get_display_version(), "v1.0.1 (OTA)");
    m->check_for_updates(false);
    settle(*m);
    m->start_update();
    settle(*m);
    EXPECT_EQ(events_.back(), "download_complete pck 1.0.3");
    // The old pack is taken off before the new one is mounted. Both have the same file name, so
    // the order of the log is what shows the exchange.
    EXPECT_EQ(mounter_.log, (std::vector<std::string>{"mount patch.pck", "unmount patch.pck", "mount patch.pck"}));
    EXPECT_EQ(m->get_display_version(), "v1.0.3 (OTA)");
    EXPECT_EQ(m->active_version_code(), 3);
}

TEST_F(UpdateManagerTest, AFreshPatchThatWillNotMountIsNotReportedAsInstalled) {
    const std::string pack = make_pack();
    server_->route("/files/patch.pck", {200, pack});
    manifest(offer_json("1.0.1", 2, sha256_hex(pack), 0));
    auto m = make();
    // Set after the manager is built; nothing is stored yet, so the first mount it meets is that
    // of the downloaded pack.
    mounter_.succeed = false;
    m->check_for_updates(false);
    settle(*m);
    m->start_update();
    settle(*m);
    EXPECT_EQ(events_.back(), "download_failed İndirilen yama uygulanamadı.");
    // The pack and its metadata are both deleted, so the next start does not find a patch that
    // already failed to mount.
    EXPECT_FALSE(fs::exists(updates() / "patch.pck"));
    EXPECT_FALSE(fs::exists(updates() / "patch_meta.json"));
    EXPECT_EQ(m->get_display_version(), "v1.0.0");
}

TEST_F(UpdateManagerTest, ABaseApplicationUpdateOpensTheBrowser) {
    struct Case {
        const char* name;
        std::string apk_url;
        bool browser_ok;
        // Empty means that the offered address was turned down and the server's own page is opened
        // in its place.
        std::string opened;
        std::string event;
    };
    const std::vector<Case> cases = {
        {"the offered page", R"("apk_url": "https://veldar.example/app.apk")", true, "https://veldar.example/app.apk",
         "download_complete apk 2.0.0"},
        {"not a web address", R"("apk_url": "intent://evil")", true, "", "download_complete apk 2.0.0"},
        {"no browser", R"("apk_url": "https://veldar.example/app.apk")", false, "https://veldar.example/app.apk",
         "download_failed Tarayıcı açılamadı. Adres: https://veldar.example/app.apk"},
    };
    auto m = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manifest(R"({"min_apk_version_code": 2, "version": "2.0.0", )" + c.apk_url + "}");
        m->check_for_updates(false);
        settle(*m);
        events_.clear();
        browser_.urls.clear();
        browser_.succeed = c.browser_ok;
        // For a base build nothing is downloaded: the address goes to the browser and the result
        // is announced within the call.
        m->start_update();
        EXPECT_FALSE(m->is_downloading());
        const std::string expected_url = c.opened.empty() ? server_->base() + "/" : c.opened;
        EXPECT_EQ(browser_.urls, std::vector<std::string>{expected_url});
        // With no browser the message includes the address, so the player can still open it by
        // hand.
        EXPECT_EQ(events_, std::vector<std::string>{c.event});
    }
}

TEST_F(UpdateManagerTest, ApplyAndReloadRunsTheRegisteredHook) {
    auto m = make();
    m->apply_and_reload();  // no hook yet: nothing happens
    int reloads = 0;
    m->set_reload_hook([&] { ++reloads; });
    // The earlier call without a hook is not made up for, so the count is 1 and not 2.
    m->apply_and_reload();
    EXPECT_EQ(reloads, 1);
}

// The player's switch: off, the service asks nothing by itself, not even the
// first check; a manual check still goes out.
TEST_F(UpdateManagerTest, AutomaticCheckSwitchedOffAsksNothingUntilThePlayerDoes) {
    manifest(R"({"version": "1.0.0", "version_code": 1})");
    auto m = make();
    // Called before any frame is stepped, so the first check is still waiting for its delay at
    // this point.
    m->set_auto_check(false);
    for (int i = 0; i < 150; ++i) tree_.step(0.02);  // past the first check's 1.6 s
    EXPECT_FALSE(m->is_checking());
    // An automatic check asked for directly is ignored as well, without an event; the switch
    // covers more than the timer.
    m->check_for_updates(false);
    EXPECT_FALSE(m->is_checking());
    settle(*m);
    EXPECT_TRUE(events_.empty());
    m->check_for_updates(true);
    EXPECT_TRUE(m->is_checking());
    settle(*m);
    EXPECT_EQ(events_, std::vector<std::string>{"no_update 1.0.0 manual"});
}

}  // namespace
}  // namespace veldar
