// A downloaded patch as the game sees it: through the resource file system.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fstream>
#include <sstream>

#include "updates/PatchPack.h"
#include "SignedManifest.h"
#include "TlsTestServer.h"
#include "ZipFixture.h"
#include "platform/ResourceFS.h"
#include "platform/SceneTree.h"
#include "platform/net/CurlHttpClient.h"
#include "updates/FileDigest.h"
#include "updates/ResourcePackMounter.h"
#include "updates/UpdateManager.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// The update manager needs something to open links with; this one refuses, so a test run never
// starts a browser.
class NoBrowser final : public UrlOpener {
public:
    bool open_url(const std::string&) override { return false; }
};

// Makes missing parent folders, and closes the file before returning, so callers can read or pack
// it at once. Binary mode keeps the bytes as given.
void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Returns the whole file byte for byte, which the served pack and its digest depend on. A file
// that cannot be opened gives an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Three patches are offered in turn to one running update manager: one that must be refused, a
// good one, and a newer one over it. After each the test reads through the resource system, so it
// sees what the game would see and not merely what was stored.
TEST(ResourcePatch, ADownloadedPatchReplacesThePackagedFile) {
    const fs::path root = fs::temp_directory_path() / ("veldar_resource_patch_" + std::to_string(::getpid()));
    fs::remove_all(root);
    write_file(root / "assets/data/tactics.json", R"({"from": "package"})");
    write_file(root / "assets/data/clubs.json", R"({"untouched": true})");
    write_file(root / "shaders/none.txt", "");

    ResourceFS& resources = ResourceFS::instance();
    ASSERT_TRUE(resources.mount_packaged(root / "assets", root / "shaders"));
    ASSERT_EQ(resources.read("assets/data/tactics.json"), R"({"from": "package"})");

    // Packs the folder root/name, which holds only tactics.json, and returns the archive's bytes
    // for the server to send. As clubs.json is in neither pack, it must still come from the
    // package.
    auto make_pack = [&](const std::string& name, const std::string& content) {
        write_file(root / name / "assets/data/tactics.json", content);
        std::string error;
        EXPECT_TRUE(ota::write_pack(root / name, root / (name + ".zip"), error)) << error;
        return read_file(root / (name + ".zip"));
    };
    const std::string first = make_pack("first", R"({"from": "patch 1.0.1"})");
    const std::string second = make_pack("second", R"({"from": "patch 1.0.2"})");

    const auto cert = test::make_certificate(root / "tls");
    test::TlsTestServer server(cert);
    ResourcePackMounter mounter(resources);
    NoBrowser browser;
    UpdateSettings settings;
    settings.data_dir = root / "data";
    settings.server_url = server.base();
    // Belongs to the key that serve_signed_manifest signs with; with another key every manifest
    // below would be refused before its pack was fetched.
    settings.public_key = test::test_public_key();
    UpdateManager updates(settings, mounter, browser);
    HttpSettings http;
    http.ca_file = cert.cert;
    SceneTree tree;
    updates.start(tree, std::make_unique<CurlHttpClient>(http), std::make_unique<CurlHttpClient>(http));

    // Publishes a pack under the same two addresses as before, then runs check, download and
    // install to the end. The version is the one expected to complete; an empty one means that
    // none should.
    auto install = [&](const std::string& pack, const std::string& version, int code) {
        server.route("/p.pck", {200, pack});
        // The digest is worked out from the very bytes being served, so it matches even for the
        // pack that must be refused, and the refusal has to come from the check of its contents.
        test::serve_signed_manifest(server, R"({"version": ")" + version + R"(", "version_code": )" +
                                                std::to_string(code) + R"(, "expires": "2999-01-01T00:00:00Z", )" +
                                                R"("pck_url": ")" + server.base() + R"(/p.pck", "pck_sha256": ")" +
                                                sha256_hex(pack) + "\"}");
        std::string completed;
        auto c = updates.download_complete.connect([&](const std::string&, const std::string& v) { completed = v; });
        bool failed = false;
        auto f = updates.download_failed.connect([&](const std::string&) { failed = true; });
        // Starts the download as soon as the offer arrives, in place of a player's consent.
        auto a = updates.update_available.connect([&](const PendingUpdate&) { updates.start_update(); });
        updates.check_for_updates(false);
        // Steps the tree until one of the signals has come, with 15 seconds as the limit so a lost
        // signal fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (completed.empty() && !failed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tree.step(0.02);
        }
        EXPECT_EQ(completed, version);
    };

    // A pack with the right digest that also reaches outside the asset
    // folders is refused before it is stored: the game reads on as packaged.
    const std::string climbing =
        test::make_zip({{"assets/data/tactics.json", R"({"from": "climbing patch"})"}, {"../../escape.json", "x"}});
    std::string failure;
    {
        // Connected beside the handler inside install, which notes only that something failed;
        // this one keeps the message. A timeout would leave it empty and fail the comparison
        // below.
        auto f = updates.download_failed.connect([&](const std::string& why) { failure = why; });
        install(climbing, "", 2);
    }
    EXPECT_EQ(failure, "Yama paketi denetimi başarısız.");
    EXPECT_FALSE(resources.has_pack());
    EXPECT_EQ(resources.read("assets/data/tactics.json"), R"({"from": "package"})");
    // The refused pack must not be left on disk either, where a later start could find it.
    EXPECT_FALSE(fs::exists(settings.data_dir / "updates" / "patch.pck"));

    // Uses code 2 again, the code of the refused pack, so a refusal must not count as having
    // installed that version.
    install(first, "1.0.1", 2);
    EXPECT_EQ(resources.read("assets/data/tactics.json"), R"({"from": "patch 1.0.1"})");
    EXPECT_EQ(resources.read("assets/data/clubs.json"), R"({"untouched": true})");

    // A newer patch stored over the mounted one is what the game then reads.
    install(second, "1.0.2", 3);
    EXPECT_EQ(resources.read("assets/data/tactics.json"), R"({"from": "patch 1.0.2"})");
    EXPECT_EQ(updates.get_display_version(), "v1.0.2 (OTA)");

    // The mounted pack lies under root, so it is released before the folder is deleted, and the
    // shared instance is left without it for other tests.
    resources.unmount_pack();
    fs::remove_all(root);
}

// The browser build draws icons from PNGs beside each SVG: a pack that brings
// a new icon brings them, at the long side of each size, unless the folder
// has its own; an SVG that cannot be drawn stops the pack.
TEST(ResourcePatch, APackBringsThePicturesItsNewIconsAreDrawnFromInTheBrowser) {
    const fs::path root = fs::temp_directory_path() / ("veldar_icon_patch_" + std::to_string(::getpid()));
    fs::remove_all(root);
    write_file(root / "package/assets/data/tactics.json", "{}");
    write_file(root / "package/shaders/none.txt", "");
    // Twice as wide as high, so that the long side and the short side can be told apart in the
    // pictures drawn from it.
    write_file(root / "from/assets/icons/wide.svg",
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="24" viewBox="0 0 48 24">)"
               R"(<rect width="48" height="24" fill="#d9a636"/></svg>)");
    write_file(root / "from/assets/icons/own.svg",
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><circle cx="12" cy="12" r="9"/></svg>)");
    write_file(root / "from/assets/icons/own.svg@64.png", "drawn by hand");
    std::string error;
    const auto written = ota::write_pack(root / "from", root / "icons.zip", error);
    ASSERT_TRUE(written) << error;
    // 3 files from the folder, 5 pictures for wide.svg and only 4 for own.svg, whose 64 size is
    // already there.
    EXPECT_EQ(*written, 3u + 5u + 4u);

    ResourceFS& resources = ResourceFS::instance();
    ASSERT_TRUE(resources.mount_packaged(root / "package/assets", root / "package/shaders"));
    // Mounted directly, with no update manager or signature involved: this test is about what
    // write_pack puts in.
    ASSERT_TRUE(resources.mount_pack(root / "icons.zip"));
    for (const int size : {32, 64, 128, 256, 512}) {
        const auto png = resources.read("assets/icons/wide.svg@" + std::to_string(size) + ".png");
        ASSERT_TRUE(png) << size;
        int w = 0, h = 0, n = 0;
        // The last argument asks for four channels whatever the PNG holds, which the offset below
        // relies on; n receives the file's own count.
        unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png->data()),
                                                  static_cast<int>(png->size()), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << size;
        EXPECT_EQ(w, size);
        // The long side takes the named size and the ratio is kept: @64 is 64 by 32.
        EXPECT_EQ(h, size / 2);
        // Offset of the middle pixel at four bytes each: for 64 by 32 it is (16 * 64 + 32) * 4 =
        // 4224. The rectangle fills the icon, so this pixel must have its colour, whose red is
        // 0xd9, or 217.
        const unsigned char* mid = px + (static_cast<std::size_t>(h / 2) * w + w / 2) * 4;
        EXPECT_EQ(mid[3], 255) << "the icon is drawn, not left transparent";
        EXPECT_GT(mid[0], 200);
        stbi_image_free(px);
    }
    // The text is no PNG at all, so getting it back unchanged proves the folder's own file was not
    // drawn over.
    EXPECT_EQ(resources.read("assets/icons/own.svg@64.png"), "drawn by hand");
    EXPECT_TRUE(resources.exists("assets/icons/own.svg@512.png"));
    resources.unmount_pack();

    write_file(root / "broken/assets/icons/broken.svg", "<svg");
    EXPECT_FALSE(ota::write_pack(root / "broken", root / "broken.zip", error));
    // The message has to name the file, so that whoever builds a pack with many icons can find the
    // broken one.
    EXPECT_NE(error.find("assets/icons/broken.svg"), std::string::npos) << error;
    fs::remove_all(root);
}

}  // namespace
}  // namespace veldar
