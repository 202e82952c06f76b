// veldar-ota: makes, serves and installs content patches without the game.
//
//   veldar-ota keygen OUT
//       a signing key pair: OUT (the private key, owner-only) and OUT.pub
//   veldar-ota make-patch --from DIR --version 1.0.1 --code 2 --url URL --key PRIVATE -o OUT/
//       DIR is laid out like the game's tree (DIR/assets/data/cards.json); the
//       pack goes to OUT/ota/patch-<version>.pck, the manifest to OUT/ota/version.json
//       and its signature to OUT/ota/version.json.sig
//   veldar-ota sign MANIFEST --key PRIVATE [--expires UTC-TIME]
//       a new expiry and signature for a published manifest, same pack
//   veldar-ota serve DIR [--port N] [--tls CERT KEY]
//   veldar-ota check    --data-dir DIR --update-server URL [--ca-file F] [--public-key F]
//   veldar-ota download --data-dir DIR --update-server URL [--ca-file F] [--public-key F]
//
// check and download drive the update service exactly as the game does and
// print each of its events as one JSON line on standard output.

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "updates/ManifestSigning.h"
#include "updates/ManifestTrust.h"
#include "updates/PatchPack.h"
#include "platform/SceneTree.h"
#include "foundation/ResourceSource.h"
#include "platform/net/CurlHttpClient.h"
#include "updates/UpdateManager.h"

namespace {

using namespace veldar;
using nlohmann::json;

// Returns 2, the exit code for a bad command line, so that a command can end with "return
// usage()". Failures of the work itself return 1.
int usage() {
    std::cerr << "usage:\n"
                 "  veldar-ota keygen OUT\n"
                 "  veldar-ota make-patch --from DIR --version NAME --code N --url URL --key PRIVATE -o OUT\n"
                 "                        [--expires UTC-TIME] [--min-apk N] [--force] [--notes TEXT]\n"
                 "  veldar-ota sign MANIFEST --key PRIVATE [--expires UTC-TIME]\n"
                 "  veldar-ota serve DIR [--port N] [--tls CERT KEY]\n"
                 "  veldar-ota check    --data-dir DIR --update-server URL [--ca-file F] [--public-key F]\n"
                 "  veldar-ota download --data-dir DIR --update-server URL [--ca-file F] [--public-key F]\n";
    return 2;
}

// A parsed command line. Options are keyed by their name with the dashes, and their values stay in
// the order given. A flag without values, such as --force, has an entry with an empty list: has()
// is true for it while get() gives the fallback.
struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;
    // Cleared by parse() for an unknown option or a missing value. Parsing goes on after that, so
    // several mistakes are reported in one run, and each command checks this before it acts.
    bool ok = true;

    bool has(const std::string& name) const { return options.count(name) > 0; }
    // The first value wins when an option is repeated: "--port 1 --port 2" gives "1".
    std::string get(const std::string& name, const std::string& fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() || it->second.empty() ? fallback : it->second.front();
    }
};

// Options take a fixed number of values; anything else is positional.
Args parse(int argc, char** argv, int first, const std::map<std::string, int>& arity) {
    Args args;
    // The commands pass 2 as first, which skips the program's name and the command's.
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        auto it = arity.find(a);
        if (it == arity.end()) {
            // Only a double dash marks an unknown option. A short one like -o is an option just
            // where the arity map lists it, and a positional argument elsewhere.
            if (a.rfind("--", 0) == 0) {
                std::cerr << "veldar-ota: unknown option " << a << '\n';
                args.ok = false;
            }
            args.positional.push_back(a);
            continue;
        }
        // Indexing creates the entry even when the arity is 0, and that is how a bare flag gets
        // recorded.
        auto& values = args.options[a];
        // Values are taken as they stand, even with leading dashes: "--notes --force" makes
        // "--force" the notes and does not set the flag.
        for (int k = 0; k < it->second; ++k) {
            if (i + 1 >= argc) {
                std::cerr << "veldar-ota: " << a << " needs a value\n";
                args.ok = false;
                break;
            }
            values.emplace_back(argv[++i]);
        }
    }
    return args;
}

// True only when the whole text is a number. For "12x" stoi reads two of three characters, so the
// result is false although out already holds 12. Empty or out-of-range text makes stoi throw,
// which also ends as false, so a caller must look at the result before using out.
bool parse_int(const std::string& text, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// The name becomes part of a file name, patch-<version>.pck, so path separators and spaces are
// kept out. "." and ".." consist of permitted characters and need their own test. The cast matters
// because isalnum is undefined for negative char values.
bool is_safe_version_name(const std::string& v) {
    if (v.empty() || v == "." || v == "..") return false;
    for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
    return true;
}

std::int64_t now_utc() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// In seconds: 90 days of 86400 make 7776000.
constexpr std::int64_t DEFAULT_LIFETIME = 90 * 24 * 60 * 60;

// The manifest's expiry: --expires, or 90 days from now. Nothing (and a
// message) for a time that does not read or has passed.
std::optional<std::string> expiry_of(const Args& args) {
    if (!args.has("--expires")) return format_utc_time(now_utc() + DEFAULT_LIFETIME);
    const auto at = parse_utc_time(args.get("--expires"));
    if (!at) {
        std::cerr << "veldar-ota: --expires wants a UTC time such as 2026-03-30T12:00:00Z\n";
        return std::nullopt;
    }
    // A time equal to the present second counts as passed too.
    if (*at <= now_utc()) {
        std::cerr << "veldar-ota: " << args.get("--expires") << " has passed; the game would refuse the manifest\n";
        return std::nullopt;
    }
    // Written back from the parsed time, not copied from the option, so the manifest gets the same
    // format whether the expiry was given or defaulted.
    return format_utc_time(*at);
}

int keygen_command(int argc, char** argv) {
    const Args args = parse(argc, argv, 2, {});
    if (!args.ok || args.positional.size() != 1) return usage();
    const std::filesystem::path key = args.positional.front();
    const std::filesystem::path pub = key.string() + ".pub";
    std::string error;
    if (!ota::generate_key_pair(key, pub, error)) {
        std::cerr << "veldar-ota: " << error << '\n';
        return 1;
    }
    // Reads the new public key back from its file to print it in hex; should that fail, the field
    // is an empty string.
    const auto public_key = ota::read_public_key_file(pub, error);
    std::cout << json{{"private_key", key.string()},
                      {"public_key_file", pub.string()},
                      {"public_key", public_key ? public_key_hex(*public_key) : ""}}
                     .dump()
              << std::endl;
    // Advice for a person goes to standard error, so standard output holds just the one JSON line
    // for scripts.
    std::cerr << "veldar-ota: keep " << key.string()
              << " offline; build the game with -DVELDAR_UPDATE_PUBLIC_KEY=$(cat " << pub.string() << ")\n";
    return 0;
}

// Renews a manifest in place: read it, set a new expiry, sign the new text, then replace the
// signature and the manifest. The pack itself is not touched, and no file is written until signing
// has succeeded.
int sign_command(int argc, char** argv) {
    const Args args = parse(argc, argv, 2, {{"--key", 1}, {"--expires", 1}});
    if (!args.ok || args.positional.size() != 1 || !args.has("--key")) return usage();
    const std::filesystem::path file = args.positional.front();
    const auto text = read_whole_file(file);
    // The ordered JSON type keeps the members in the file's order. With exceptions turned off,
    // broken text gives a discarded value, and an unreadable file gives null; neither is an
    // object, so one check handles both.
    auto manifest = text ? nlohmann::ordered_json::parse(*text, nullptr, false) : nlohmann::ordered_json();
    if (!manifest.is_object()) {
        std::cerr << "veldar-ota: " << file.string() << " is not a manifest (a JSON object)\n";
        return 1;
    }
    const auto expires = expiry_of(args);
    if (!expires) return 2;
    manifest["expires"] = *expires;
    // The signature covers exactly these bytes, the indentation and the final newline included.
    // The same string is written out below; formatting the JSON again after signing could leave a
    // signature that no longer matches.
    const std::string bytes = manifest.dump(2) + '\n';
    std::string error;
    const auto signature = ota::sign_manifest(bytes, args.get("--key"), error);
    if (!signature) {
        std::cerr << "veldar-ota: " << error << '\n';
        return 1;
    }
    // The signature first and the manifest after, each replaced whole: a
    // player who reads between the two sees a refused check, never a pack
    // that is not the studio's.
    const std::filesystem::path sig = file.string() + ".sig";
    // The order of this list is the order of publishing, so keep the signature ahead of the
    // manifest.
    for (const auto& [path, content] : {std::pair{sig, *signature}, std::pair{file, bytes}}) {
        const std::filesystem::path temp = path.string() + ".tmp";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the rename. Binary mode keeps the bytes as they were signed.
        std::ofstream(temp, std::ios::binary | std::ios::trunc) << content;
        std::error_code ec;
        // The temporary file sits beside its target, so the rename stays within one directory and
        // swaps the whole file in one step.
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            std::cerr << "veldar-ota: cannot write " << path.string() << '\n';
            return 1;
        }
    }
    std::cout << json{{"manifest", file.string()}, {"signature", sig.string()}, {"expires", *expires}}.dump()
              << std::endl;
    return 0;
}

// Checks the whole command line and the expiry before make_patch is called, so a mistake there
// ends with code 2 before any output is made. A failure in make_patch itself ends with code 1.
int make_patch_command(int argc, char** argv) {
    const Args args = parse(argc, argv, 2,
                            {{"--from", 1}, {"--version", 1}, {"--code", 1}, {"--url", 1}, {"-o", 1},
                             {"--min-apk", 1}, {"--force", 0}, {"--notes", 1}, {"--key", 1}, {"--expires", 1}});
    // There is no has() test for --code below: without the option, get() gives an empty string,
    // which parse_int refuses. --min-apk may be left out, since its fallback text "1" parses.
    int code = 0, min_apk = 1;
    if (!args.ok || !args.has("--from") || !args.has("--version") || !args.has("--url") || !args.has("-o") ||
        !args.has("--key") || !parse_int(args.get("--code"), code) || !parse_int(args.get("--min-apk", "1"), min_apk))
        return usage();
    ota::ManifestFields fields;
    fields.version = args.get("--version");
    if (!is_safe_version_name(fields.version)) {
        std::cerr << "veldar-ota: a version name is letters, digits, '.', '-' and '_'\n";
        return 2;
    }
    fields.version_code = code;
    fields.pck_url = args.get("--url");
    fields.min_apk_version_code = min_apk;
    fields.force = args.has("--force");
    fields.notes = args.get("--notes");
    const auto expires = expiry_of(args);
    if (!expires) return 2;
    fields.expires = *expires;
    // This only warns; the patch is still built with the URL as given.
    if (!is_permitted_url(fields.pck_url))
        std::cerr << "veldar-ota: warning: the game will refuse " << fields.pck_url
                  << " (https, or http to a loopback address)\n";

    std::string error;
    const auto info = ota::make_patch(args.get("--from"), fields, args.get("-o"), args.get("--key"), error);
    if (!info) {
        std::cerr << "veldar-ota: " << error << '\n';
        return 1;
    }
    // The game reads only what replaces a packaged path.
    for (const auto& entry : ota::list_pack(info->pack).value_or(std::vector<std::string>{}))
        if (entry.rfind("assets/", 0) != 0 && entry.rfind("shaders/", 0) != 0)
            std::cerr << "veldar-ota: warning: " << entry << " is outside assets/ and shaders/; the game never reads it\n";
    std::cout << json{{"pack", info->pack.string()},
                      {"manifest", info->manifest.string()},
                      {"signature", info->signature.string()},
                      {"expires", fields.expires},
                      {"files", info->files},
                      {"size_bytes", info->size_bytes},
                      {"sha256", info->sha256}}
                     .dump()
              << std::endl;
    return 0;
}

// Serves a directory on the loopback address until a signal stops it. The port defaults to 0,
// which lets the system choose a free one; the JSON line printed before serving tells which.
int serve_command(int argc, char** argv) {
    const Args args = parse(argc, argv, 2, {{"--port", 1}, {"--tls", 2}});
    int port = 0;
    if (!args.ok || args.positional.size() != 1 || !parse_int(args.get("--port", "0"), port) || port < 0 ||
        port > 65535)
        return usage();
    const std::string dir = args.positional.front();

    std::unique_ptr<httplib::Server> server;
    const bool tls = args.has("--tls") && args.options.at("--tls").size() == 2;
    if (tls) {
        const auto& files = args.options.at("--tls");
        auto ssl = std::make_unique<httplib::SSLServer>(files[0].c_str(), files[1].c_str());
        // Tests the certificate and key before the server is handed over, since ssl is empty after
        // the move.
        if (!ssl->is_valid()) {
            std::cerr << "veldar-ota: cannot use the certificate " << files[0] << " and key " << files[1] << '\n';
            return 1;
        }
        server = std::move(ssl);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    if (!server->set_mount_point("/", dir)) {
        std::cerr << "veldar-ota: not a directory: " << dir << '\n';
        return 1;
    }
    // Requests are logged to standard error, apart from the JSON line on standard output.
    server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::cerr << res.status << ' ' << req.method << ' ' << req.path << '\n';
    });
    // The two calls report differently: one returns the chosen port, the other just success or
    // failure. Both are folded into a single number, so asking for 8080 gives 8080 or -1, and
    // anything from 0 down means failure.
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "veldar-ota: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }

    // Stop cleanly on Ctrl-C or a termination request.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked before the watcher and the server's own threads start, because a new thread inherits
    // the mask. If a thread had these signals unblocked, one could be delivered there and end the
    // process by default, instead of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        // Makes listen_after_bind() return in the main thread, so the command ends normally with
        // code 0.
        server->stop();
    });
    // A std::thread that is still joinable when destroyed terminates the program, and joining
    // would wait for a signal even if the server stopped by itself.
    watcher.detach();

    // Printed once the port is bound, so a script that reads this line learns the real port even
    // when it asked for 0. The flush matters when output goes to a pipe.
    std::cout << json{{"listening", std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(bound)},
                      {"port", bound},
                      {"root", dir}}
                     .dump()
              << std::endl;
    // Blocks here for as long as the server runs.
    server->listen_after_bind();
    return 0;
}

// Headless: nothing reads resources, so "mounting" opens the pack as a ZIP
// archive, which is what makes a pack mountable.
class ArchiveCheckMounter final : public PackMounter {
public:
    // A pack that cannot be listed gives false and prints no event; otherwise the event names each
    // entry found.
    bool mount_pack(const std::filesystem::path& pack) override {
        const auto entries = ota::list_pack(pack);
        if (!entries) return false;
        print({{"event", "mounted"}, {"pack", pack.string()}, {"entries", *entries}});
        return true;
    }
    void unmount_pack(const std::filesystem::path& pack) override {
        print({{"event", "unmounted"}, {"pack", pack.string()}});
    }
    // Each event is flushed as its own line, so a program reading through a pipe sees it when it
    // happens. It is static so that the browser and the signal handlers below can share it.
    static void print(const json& line) { std::cout << line.dump() << std::endl; }
};

// Stands in for the system's browser: it prints the address and reports success without opening
// anything.
class PrintingBrowser final : public UrlOpener {
public:
    bool open_url(const std::string& url) override {
        ArchiveCheckMounter::print({{"event", "open_url"}, {"url", url}});
        return true;
    }
};

// Leaves out the "event" member, which the caller adds.
json offer_json(const PendingUpdate& u) {
    return {{"kind", u.kind},   {"version", u.version}, {"version_code", u.version_code},
            {"min_apk_version_code", u.min_apk_version_code},           {"force", u.force},
            {"notes", u.notes}, {"size_bytes", u.size_bytes},           {"url", u.url},
            {"sha256", u.sha256}, {"page_url", u.page_url}};
}

// Runs one check, and with download also the update it offers, then returns the process's exit
// code. The signal handlers do the reporting and set the outcome, while the loop at the end only
// steps the tree until the work is over.
int update_command(int argc, char** argv, bool download) {
    const Args args =
        parse(argc, argv, 2, {{"--data-dir", 1}, {"--update-server", 1}, {"--ca-file", 1}, {"--public-key", 1}});
    if (!args.ok || !args.has("--data-dir") || !args.has("--update-server")) return usage();
    std::optional<Ed25519PublicKey> public_key;
    if (args.has("--public-key")) {
        std::string error;
        public_key = ota::read_public_key_file(args.get("--public-key"), error);
        if (!public_key) {
            std::cerr << "veldar-ota: " << error << '\n';
            return 2;
        }
    }

    // Declared before the manager, which is given both, so they are destroyed after it.
    ArchiveCheckMounter mounter;
    PrintingBrowser browser;
    UpdateSettings settings;
    settings.data_dir = args.get("--data-dir");
    settings.server_url = args.get("--update-server");
    settings.warn = [](const std::string& w) { ArchiveCheckMounter::print({{"event", "warning"}, {"message", w}}); };
    settings.public_key = public_key;  // the build's key when none is given

    UpdateManager updates(settings, mounter, browser);
    // The same two fields are printed again in the "finished" event, so the state before and after
    // the run can be compared.
    ArchiveCheckMounter::print({{"event", "started"},
                                {"display_version", updates.get_display_version()},
                                {"patch_loaded", updates.is_patch_loaded()}});

    HttpSettings http;
    http.ca_file = args.get("--ca-file");
    // The game's frame loop without a window: the tree carries the timers and frames.
    SceneTree tree;
    updates.start(tree, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));

    // -1 means no outcome yet and keeps the loop running. The handlers set 0 or 1, and that value
    // becomes the exit code.
    int exit_code = -1;
    std::vector<Connection> connections;
    // For check, an offer is the result and ends the run with 0. For download it only starts the
    // transfer: exit_code stays -1 until download_complete or download_failed sets it.
    connections.push_back(updates.update_available.connect([&](const PendingUpdate& u) {
        json line = offer_json(u);
        line["event"] = "update_available";
        ArchiveCheckMounter::print(line);
        if (download)
            updates.start_update();
        else
            exit_code = 0;
    }));
    // Having nothing to install is a success for download as well.
    connections.push_back(updates.no_update.connect([&](const std::string& version, bool manual) {
        ArchiveCheckMounter::print({{"event", "no_update"}, {"version", version}, {"manual", manual}});
        exit_code = 0;
    }));
    connections.push_back(updates.check_failed.connect([&](const std::string& reason, bool manual) {
        ArchiveCheckMounter::print({{"event", "check_failed"}, {"reason", reason}, {"manual", manual}});
        exit_code = 1;
    }));
    // Progress is only reported; it decides nothing about the outcome.
    connections.push_back(updates.download_progress.connect([](std::int64_t received, std::int64_t total, double ratio) {
        ArchiveCheckMounter::print({{"event", "download_progress"}, {"received", received}, {"total", total},
                                    {"ratio", ratio}, {"text", UpdateManager::format_bytes(received)}});
    }));
    connections.push_back(updates.download_complete.connect([&](const std::string& kind, const std::string& version) {
        ArchiveCheckMounter::print({{"event", "download_complete"}, {"kind", kind}, {"version", version}});
        exit_code = 0;
    }));
    connections.push_back(updates.download_failed.connect([&](const std::string& reason) {
        ArchiveCheckMounter::print({{"event", "download_failed"}, {"reason", reason}});
        exit_code = 1;
    }));

    // Frames at 60 a second of real time, as the game runs them.
    updates.check_for_updates(true);
    // In seconds, and the same for every step however long the sleep really took.
    constexpr double dt = 1.0 / 60.0;
    // An outcome alone does not end the loop: the manager must also have stopped checking and
    // downloading, so work still under way when a handler sets exit_code gets its remaining
    // frames.
    while (exit_code < 0 || updates.is_checking() || updates.is_downloading()) {
        // One sixtieth of a second is 16666.7 microseconds, rounded up here, so 600 steps take
        // about ten seconds plus the time spent in the steps.
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        tree.step(dt);
    }
    ArchiveCheckMounter::print({{"event", "finished"},
                                {"display_version", updates.get_display_version()},
                                {"patch_loaded", updates.is_patch_loaded()}});
    return exit_code;
}

}  // namespace

// The first argument picks the command, and each command parses the rest with its own set of
// options. check and download share one function and differ only in the flag; a missing or unknown
// command prints the usage.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "keygen") return keygen_command(argc, argv);
    if (command == "make-patch") return make_patch_command(argc, argv);
    if (command == "sign") return sign_command(argc, argv);
    if (command == "serve") return serve_command(argc, argv);
    if (command == "check") return update_command(argc, argv, false);
    if (command == "download") return update_command(argc, argv, true);
    return usage();
}
