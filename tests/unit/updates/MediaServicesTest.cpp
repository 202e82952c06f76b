// The services wired as the game wires them, on the packaged assets, the
// real profile store and the null OpenAL output.
#include <gtest/gtest.h>

#include <fstream>

#include "updates/FileDigest.h"
#include "app/MediaServices.h"
#include "updates/PatchPack.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// Covers two starts of the game that share one data folder. The first finds a stored patch and
// turns the sound off; the second builds new objects, so what it knows of the switch can only come
// from disk.
TEST(MediaServices, WiredServicesMountPlayAndRememberTheSwitch) {
    const fs::path root = fs::temp_directory_path() / ("veldar_media_services_" + std::to_string(::getpid()));
    fs::remove_all(root);

    // A stored patch from an earlier run that replaces one content file.
    fs::create_directories(root / "src/assets/data");
    // The stream is a temporary and closes here, so the file is complete when write_pack reads the
    // folder.
    std::ofstream(root / "src/assets/data/patched_note.json") << R"({"from": "patch"})";
    fs::create_directories(root / "data/updates");
    std::string error;
    ASSERT_TRUE(ota::write_pack(root / "src", root / "data/updates/patch.pck", error)) << error;
    // The digest is taken from the pack just written, so the record and the stored file agree; a
    // fixed digest would break whenever the pack's bytes changed.
    std::ofstream(root / "data/updates/patch_meta.json")
        << R"({"base_apk_code": 1, "version": "1.0.1", "version_code": 2, "sha256": ")" +
               *sha256_file_hex(root / "data/updates/patch.pck") + "\"}";

    // One instance serves the whole process, so a pack left mounted would be seen by the second
    // start and by other tests. Hence the unmount after each block.
    ResourceFS& resources = ResourceFS::instance();
    ASSERT_TRUE(resources.mount_packaged(default_assets_dir(), ResourceFS::default_shaders_dir()));
    SceneTree tree;
    SaveManager profile(root / "data");
    profile.load_save();
    Random random(11);
    {
        // Only the manifest address built from this is checked, so nothing has to listen on the
        // port.
        std::vector<std::string> args = {"--update-server", "https://127.0.0.1:9"};
        MediaServices media(tree, resources, profile, random, root / "data", take_update_overrides(args));
        EXPECT_EQ(media.updates.get_display_version(), "v1.0.1 (OTA)");
        EXPECT_EQ(resources.read("assets/data/patched_note.json"), R"({"from": "patch"})");
        EXPECT_EQ(media.updates.manifest_url(), "https://127.0.0.1:9/ota/version.json");
        EXPECT_TRUE(media.audio.is_loaded("card_flip"));

        EXPECT_FALSE(media.audio.is_music_playing());
        // Building the services does not start the music; it takes one step of the tree.
        tree.step(0.016);
        EXPECT_TRUE(media.audio.is_music_playing()) << "the first frame starts the music";

        // The result is the state after the switch, false for off, and the one call clears both
        // the effect and the music setting.
        EXPECT_FALSE(media.audio.toggle_audio());
        EXPECT_FALSE(profile.data().sfx_enabled);
        EXPECT_FALSE(profile.data().music_enabled);
    }
    // The block above has ended by now, so the services are destroyed before the pack is taken
    // away.
    resources.unmount_pack();

    // The next start reads the switch back: silence from the first frame.
    SaveManager reloaded(root / "data");
    reloaded.load_save();
    EXPECT_FALSE(reloaded.is_sfx_enabled());
    SceneTree next_tree;
    {
        // With no arguments the address falls back to the default server, which shows the first
        // start's override was not stored.
        std::vector<std::string> none;
        MediaServices media(next_tree, resources, reloaded, random, root / "data", take_update_overrides(none));
        next_tree.step(0.016);
        EXPECT_FALSE(media.audio.is_music_playing());
        EXPECT_EQ(media.updates.manifest_url(), default_update_server() + "/ota/version.json");
    }
    resources.unmount_pack();
    fs::remove_all(root);
}

}  // namespace
}  // namespace veldar
