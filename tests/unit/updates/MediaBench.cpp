// Figures for the sound and update services: the cost of one effect request
// through OpenAL (null output), SHA-256 over a patch-sized file, and a patch
// download over HTTPS on 127.0.0.1 through the real HTTP client.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "TestWav.h"
#include "TlsTestServer.h"
#include "foundation/Random.h"
#include "platform/SceneTree.h"
#include "platform/audio/OpenALBackend.h"
#include "platform/net/CurlHttpClient.h"
#include "audio/AudioManager.h"
#include "updates/FileDigest.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and the same path is returned after that. The process id
// keeps two runs at the same time apart, and main removes the folder at the end.
fs::path bench_dir() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("veldar_media_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Answers from memory, so no disk access enters the effect figures: every path except the music
// gets the same WAV.
class MemorySource final : public ResourceSource {
public:
    std::optional<std::string> read(std::string_view path) const override {
        if (path == AudioManager::MUSIC_PATH) return std::nullopt;
        return wav_;
    }
    bool exists(std::string_view) const override { return true; }

private:
    std::string wav_ = test::make_wav(4410, 44100);
};

void BM_PlaySfx(benchmark::State& state) {
    SceneTree tree;
    OpenALBackend backend;
    MemorySource source;
    Random random(1);
    // Declared last and so destroyed first, while the tree, backend, source and generator it was
    // given still exist.
    AudioManager audio(tree, backend, source, random, nullptr);
    for (auto _ : state) audio.play_card_flip();
    // Reported with the timing, because a request without an open device is not the same work as
    // one with it.
    state.counters["device"] = backend.has_device() ? 1 : 0;
}
BENCHMARK(BM_PlaySfx);

void BM_Sha256File(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const fs::path file = bench_dir() / "digest.bin";
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the first digest.
    std::ofstream(file, std::ios::binary) << std::string(size, 'v');
    for (auto _ : state) benchmark::DoNotOptimize(sha256_file_hex(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
// 8 << 20 is 8388608 bytes, or 8 MiB; the download below uses the same size.
BENCHMARK(BM_Sha256File)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_DownloadOverHttps(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto cert = test::make_certificate(bench_dir() / "tls");
    test::TlsTestServer server(cert);
    server.route("/p.pck", {200, std::string(size, 'p')});
    HttpSettings http;
    // The server's certificate was made a moment ago and no system store knows it, so the client
    // is told to accept it as its authority.
    http.ca_file = cert.cert;
    CurlHttpClient client(http);
    client.set_timeout(60);
    client.set_download_file(bench_dir() / "download.tmp");
    bool done = false;
    auto c = client.request_completed.connect([&](const HttpResult& r) {
        done = true;
        // A failed transfer would otherwise be timed as a very quick download and spoil the
        // figure.
        if (!r.transfer_ok) std::abort();
    });
    for (auto _ : state) {
        // Reset before each request; the callback sets it from a later poll. The loop polls
        // without sleeping, so no waiting interval is added to the time.
        done = false;
        client.request(server.base() + "/p.pck", {"Cache-Control: no-cache"});
        while (!done) client.poll();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_DownloadOverHttps)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldar

int main(int argc, char** argv) {
    // The last argument 0 keeps a driver already set in the environment. This has to run before a
    // benchmark opens OpenAL, which reads the variable when it starts up.
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(veldar::bench_dir());
    return 0;
}
