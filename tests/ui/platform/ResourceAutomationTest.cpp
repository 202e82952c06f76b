/*
 * Tests two things: reading resources from packaged folders with a patch pack laid over them, and
 * driving a SceneTree from a text script. The resource tests build a folder and a ZIP under the
 * temp directory, mount them on the one shared ResourceFS, and mount the default folders again at
 * the end so that later tests find their assets. The script tests load JSON lines into a
 * ScriptRunner, then step runner and tree together and look at presses, text, keys and error
 * counts. The last test reads back the JSON that dump_tree makes of the same scene.
 */
#include <gtest/gtest.h>


#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/Containers.h"
#include "platform/Image.h"
#include "platform/ResourceFS.h"
#include "platform/Text.h"
#include "platform/Widgets.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// A ZIP of stored (uncompressed) entries, enough for a patch pack fixture.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Bitwise CRC-32, which a ZIP reader may check against the stored data. The term 0u - (c & 1u)
    // is all ones when the low bit is set and zero otherwise, so the polynomial is applied without
    // a branch. The start value of all ones and the final inversion are part of the standard
    // checksum.
    auto crc32 = [](const std::string& data) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : data) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    std::string out, central;
    // ZIP numbers are little-endian, so the low byte goes first, and u32 sends its low half first:
    // 0x04034b50 becomes the bytes 50 4B 03 04.
    auto u16 = [](std::string& s, std::uint16_t v) { s.push_back(char(v & 0xFF)), s.push_back(char(v >> 8)); };
    auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, std::uint16_t(v & 0xFFFF)), u16(s, std::uint16_t(v >> 16)); };
    for (const auto& [name, data] : entries) {
        // The offset must be taken before the header is appended, since the central directory
        // points at the start of this entry's local header.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size()), crc = crc32(data);
        const auto size = static_cast<std::uint32_t>(data.size());
        u32(out, 0x04034b50), u16(out, 10), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
        // A stored entry has the same packed and unpacked size, hence size twice. The name length
        // is written as 16 bits, so names must stay under 65536 bytes.
        u32(out, crc), u32(out, size), u32(out, size), u16(out, std::uint16_t(name.size())), u16(out, 0);
        out += name + data;
        // The directory record repeats the checksum and sizes of the local header and adds the
        // offset. Records gather in their own string because the directory has to follow the last
        // entry.
        u32(central, 0x02014b50), u16(central, 20), u16(central, 10), u16(central, 0), u16(central, 0), u16(central, 0),
            u16(central, 0x21), u32(central, crc), u32(central, size), u32(central, size);
        u16(central, std::uint16_t(name.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    // Taken before the directory is appended, as the end record needs the place where it begins.
    const auto cd_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    // The end record closes the archive. It holds the entry count twice, for this disk and in
    // total, which are equal in a single-file archive.
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, std::uint16_t(entries.size())), u16(out, std::uint16_t(entries.size()));
    u32(out, static_cast<std::uint32_t>(central.size())), u32(out, cd_offset), u16(out, 0);
    return out;
}

// Binary mode keeps the bytes as given, which the ZIP and font fixtures need. The temporary stream
// closes at the end of its statement, so the file is complete when the function returns.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(ResourceFS, APackReplacesPackagedFilesOfTheSamePath) {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // and remove_all clears what an earlier run may have left there.
    const fs::path root = fs::temp_directory_path() / ("veldar_rfs_" + std::to_string(::getpid()));
    fs::remove_all(root);
    write(root / "assets/data/cards.json", "packaged cards");
    write(root / "assets/data/tables.json", "packaged tables");
    write(root / "shaders/glow.frag", "packaged shader");
    write(root / "secret.txt", "outside the mounts");
    write(root / "pack.zip", make_zip({{"assets/data/cards.json", "patched cards"}, {"assets/data/extra.json", "new file"},
                                       {"shaders/glow.frag", "patched shader"}}));
    write(root / "broken.zip", "this is not an archive");

    ResourceFS& rfs = ResourceFS::instance();
    ASSERT_TRUE(rfs.mount_packaged(root / "assets", root / "shaders"));
    EXPECT_EQ(rfs.read("assets/data/cards.json"), "packaged cards");
    // A failed mount must leave no pack behind, whether the file is unreadable as an archive or
    // does not exist.
    EXPECT_FALSE(rfs.mount_pack(root / "broken.zip"));
    EXPECT_FALSE(rfs.mount_pack(root / "missing.zip"));
    EXPECT_FALSE(rfs.has_pack());

    ASSERT_TRUE(rfs.mount_pack(root / "pack.zip"));
    EXPECT_EQ(rfs.read("assets/data/cards.json"), "patched cards");
    EXPECT_EQ(rfs.read("assets/data/tables.json"), "packaged tables");
    EXPECT_EQ(rfs.read("shaders/glow.frag"), "patched shader");
    EXPECT_TRUE(rfs.exists("assets/data/extra.json"));
    // The listing merges both sources in sorted order, and cards.json, present in the folder and
    // in the pack, appears once.
    EXPECT_EQ(rfs.list("assets/data"), (std::vector<std::string>{"cards.json", "extra.json", "tables.json"}));

    // Nothing reaches outside the mounted folders.
    for (const char* bad : {"assets/../secret.txt", "/etc/passwd", "secret.txt", "assets/data/../../secret.txt", "assets\\data\\cards.json"}) {
        EXPECT_FALSE(rfs.read(bad).has_value()) << bad;
        EXPECT_FALSE(rfs.exists(bad)) << bad;
    }

    rfs.unmount_pack();
    EXPECT_EQ(rfs.read("assets/data/cards.json"), "packaged cards");
    EXPECT_FALSE(rfs.exists("assets/data/extra.json"));
    rfs.mount_packaged(default_assets_dir(), ResourceFS::default_shaders_dir());
    fs::remove_all(root);
}

TEST(ResourceFS, FacesAndImagesLoadedBeforeAPackAreReadAgainAfterIt) {
    const fs::path root = fs::temp_directory_path() / ("veldar_rfs_pack_" + std::to_string(::getpid()));
    fs::remove_all(root);
    write(root / "assets/data/x.json", "{}");
    // The real font is read while the default folders are still mounted, because the temp folder
    // mounted below does not contain it. Its bytes then serve as a valid face under a new name
    // and, cut to a third, as a damaged one.
    const auto face_bytes = ResourceFS::instance().read("assets/fonts/DejaVuSans.ttf");
    ASSERT_TRUE(face_bytes.has_value());
    write(root / "pack.zip", make_zip({{"assets/fonts/Club.ttf", *face_bytes},
                                       {"assets/fonts/Broken.ttf", "not a font"},
                                       {"assets/fonts/Cut.ttf", face_bytes->substr(0, face_bytes->size() / 3)},
                                       {"assets/images/broken.png", "\x89PNG\r\n\x1a\nnothing more"},
                                       {"assets/images/broken.svg", "<svg xmlns="}}));
    ResourceFS& rfs = ResourceFS::instance();
    ASSERT_TRUE(rfs.mount_packaged(root / "assets", root / "shaders"));

    // This load has to come before the pack is mounted. It makes the name resolve to the default
    // face first, so the check after mounting shows that the earlier result is not simply handed
    // out again.
    const FontRef before = Font::load("assets/fonts/Club.ttf", 400);
    EXPECT_TRUE(before->is_default());  // not packaged: the default face stands in
    ASSERT_TRUE(rfs.mount_pack(root / "pack.zip"));
    EXPECT_FALSE(Font::load("assets/fonts/Club.ttf", 400)->is_default());
    EXPECT_TRUE(Font::load("assets/fonts/Broken.ttf")->is_default());
    EXPECT_GE(Font::load("assets/fonts/Cut.ttf")->measure("Kadıköy ★", 20).x, 0.0f);  // a cut file: no crash
    EXPECT_GT(before->measure("Kadıköy", 20).x, 0.0f);  // a face already held keeps working
    EXPECT_EQ(Image::load("assets/images/broken.png"), nullptr);
    EXPECT_EQ(Image::load("assets/images/broken.svg"), nullptr);

    rfs.unmount_pack();
    // The same holds in the other direction: with the pack gone, the name gives the default face
    // again.
    EXPECT_TRUE(Font::load("assets/fonts/Club.ttf", 400)->is_default());
    rfs.mount_packaged(default_assets_dir(), ResourceFS::default_shaders_dir());
    fs::remove_all(root);
}

// Scene shared by the script tests: a button, a text input and a plain control at known places.
// Member order matters, because the references are initialised from tree and link needs both play
// and presses. Members are destroyed in reverse, so link goes before the tree that owns the
// button.
struct Scripted : ::testing::Test {
    SceneTree tree{{720, 1280}};
    ScriptRunner runner;
    Button& play = tree.root().add<Button>("PlayButton", "KARİYERE BAŞLA");
    TextInput& name = tree.root().add<TextInput>("NameInput");
    Control& card = tree.root().add<Control>("SwipeCard");
    int presses = 0;
    Connection link = play.pressed.connect([this] { ++presses; });
    void SetUp() override {
        play.set_rect(100, 100, 300, 80);
        name.set_rect(100, 300, 300, 60);
        card.set_rect(200, 500, 300, 400);
        tree.layout();
    }
    void run_for(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so that 0.3 * 60 gives 18 frames even if the
        // product falls just below 18. The runner goes first in each frame, so the tree step that
        // follows sees the input it sent.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            runner.step(tree);
            tree.step(1.0 / 60);
        }
    }
};

TEST_F(Scripted, ActionsRunAtTheirGameTime) {
    struct Dragger : Control {
        using Control::Control;
        std::vector<Vec2> moves;
        bool on_pointer(const PointerEvent& e) override {
            moves.push_back(e.position);
            return true;
        }
    };
    auto& dragger = tree.root().add<Dragger>("Dragger");
    dragger.set_rect(0, 1000, 200, 200);
    tree.layout();
    std::vector<KeyAction> keys;
    Connection k = tree.unhandled_key.connect([&](KeyAction a, Key) { keys.push_back(a); });

    // The lines are not in time order and one is blank: steps run by their "at" value, so the
    // typing at 0.1 comes before the click at 0.5.
    ASSERT_TRUE(runner.load_text(
        "{\"at\": 0.5, \"click\": \"PlayButton\"}\n"
        "\n"
        "{\"at\": 0.1, \"type\": {\"node\": \"NameInput\", \"text\": \"Fatih Kaya\"}}\n"
        "{\"at\": 0.6, \"key\": \"left\"}\n"
        "{\"at\": 0.7, \"drag\": {\"node\": \"Dragger\", \"dx\": 120, \"dy\": 0, \"duration\": 0.25}}\n"));
    run_for(0.3);
    EXPECT_EQ(name.text(), "Fatih Kaya");
    EXPECT_EQ(presses, 0);
    run_for(0.3);
    EXPECT_EQ(presses, 1);
    // With no focus set, no focused control can take the Left key before unhandled_key hears of
    // it.
    tree.set_focus(nullptr);
    run_for(0.2);
    EXPECT_EQ(keys, std::vector<KeyAction>{KeyAction::Left});
    run_for(0.4);
    ASSERT_GE(dragger.moves.size(), 6u);  // press, several steps, release
    // The drag starts at the centre of the rect, (0 + 100, 1000 + 100), and ends dx further at x
    // 220. That is outside the 200 wide control, which still receives the events.
    EXPECT_EQ(dragger.moves.front(), Vec2(100, 1100));
    EXPECT_EQ(dragger.moves.back(), Vec2(220, 1100));
    EXPECT_TRUE(runner.done());
    EXPECT_EQ(runner.errors(), 0);
}

TEST_F(Scripted, ALineNestedTooDeepOrTooLongIsAnErrorAndTheRestRuns) {
    // load_text returns false when a line is rejected, yet it keeps the good ones: two errors are
    // counted and the click still runs.
    ASSERT_FALSE(runner.load_text("{\"at\": 0, \"click\": " + std::string(20000, '[') + std::string(20000, ']') + "}\n" +
                                  "{\"at\": 0, \"type\": {\"node\": \"NameInput\", \"text\": \"" +
                                  std::string(70000, 'x') + "\"}}\n" + "{\"at\": 0, \"click\": \"PlayButton\"}\n"));
    EXPECT_EQ(runner.errors(), 2);
    run_for(0.1);
    EXPECT_EQ(presses, 1);
}

TEST_F(Scripted, AStepNamingNoVisibleNodeIsAnError) {
    card.visible = false;
    runner.load_text(
        "{\"at\": 0, \"click\": \"SwipeCard\"}\n{\"at\": 0, \"hover\": \"Nowhere\"}\n{\"at\": 0, \"key\": \"NoSuchKey\"}\n"
        "{\"at\": 0, \"drag\": {\"node\": \"PlayButton\", \"dx\": \"far\", \"dy\": 0}}\n"
        "{\"at\": 0, \"drag\": {\"node\": \"PlayButton\", \"dx\": 10, \"duration\": [1]}}\n"
        "{\"at\": 0, \"type\": {\"node\": \"PlayButton\", \"text\": \"yazı\"}}\n");
    EXPECT_NO_THROW(run_for(0.1));
    // One error for each line: a hidden node, an unknown name, an unknown key, a dx that is text,
    // a duration that is an array, and typing into a button. The count covers loading and running
    // together, and none of these may throw or press the button.
    EXPECT_EQ(runner.errors(), 6);
    EXPECT_EQ(presses, 0);

    ScriptRunner malformed;
    // The four bad lines are one with no action, one with no time, one that is not JSON, and one
    // with two actions.
    EXPECT_FALSE(malformed.load_text("{\"at\": 1}\n{\"click\": \"PlayButton\"}\nnot json\n{\"at\": 1, \"click\": \"A\", \"quit\": true}\n"));
    EXPECT_EQ(malformed.errors(), 4);
}

TEST_F(Scripted, StepsFindTheFirstVisibleNodeOfTheirName) {
    // Two dialogs built once, each with its close button; the first in tree order is hidden.
    auto& hidden_dialog = tree.root().add<Control>("CodexDialog");
    auto& shown_dialog = tree.root().add<Control>("UpdateDialog");
    hidden_dialog.visible = false;
    int hidden_presses = 0, shown_presses = 0;
    auto& hidden_close = hidden_dialog.add<Button>("CloseButton", "✕");
    auto& shown_close = shown_dialog.add<Button>("CloseButton", "✕");
    hidden_close.set_rect(0, 0, 100, 100);
    shown_close.set_rect(500, 0, 100, 100);
    shown_dialog.set_rect(0, 0, 720, 200);
    shown_dialog.mouse_filter = MouseFilter::Ignore;
    Connection h = hidden_close.pressed.connect([&] { ++hidden_presses; });
    Connection v = shown_close.pressed.connect([&] { ++shown_presses; });
    tree.layout();
    EXPECT_EQ(tree.root().find_visible("CloseButton"), &shown_close);
    // The button's own visible flag is still on, but its parent is hidden, so it does not count as
    // visible.
    EXPECT_EQ(hidden_dialog.find_visible("CloseButton"), nullptr);

    runner.warn_duplicate_names = true;
    ::testing::internal::CaptureStderr();
    runner.load_text("{\"at\": 0, \"click\": \"CloseButton\"}\n");
    run_for(0.05);
    EXPECT_EQ(shown_presses, 1);
    EXPECT_EQ(hidden_presses, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Both showing: the first is pressed, and the clash is reported once.
    hidden_dialog.visible = true;
    tree.layout();
    ::testing::internal::CaptureStderr();
    runner.load_text("{\"at\": 0.1, \"click\": \"CloseButton\"}\n{\"at\": 0.2, \"click\": \"CloseButton\"}\n");
    run_for(0.3);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(hidden_presses, 2);
    EXPECT_EQ(shown_presses, 1);
    EXPECT_NE(warnings.find("more than one visible node is named \"CloseButton\""), std::string::npos) << warnings;
    // The first and the last match are at the same position, so the name occurs once in the output
    // although two clicks met the clash.
    EXPECT_EQ(warnings.find("CloseButton"), warnings.rfind("CloseButton")) << warnings;
    EXPECT_EQ(runner.errors(), 0);
}

TEST_F(Scripted, DumpDescribesTheTree) {
    play.disabled = true;
    play.modulate.a = 0.5f;
    card.visible = false;
    const nlohmann::json dump = dump_tree(tree.root());
    // Looks through the direct children of the root and returns a copy, or a null value when no
    // child has the name.
    const auto find = [&](const std::string& n) {
        for (const auto& c : dump["children"])
            if (c["name"] == n) return c;
        return nlohmann::json();
    };
    const auto p = find("PlayButton");
    EXPECT_EQ(p["kind"], "button");
    EXPECT_EQ(p["text"], "KARİYERE BAŞLA");
    EXPECT_EQ(p["disabled"], true);
    EXPECT_FLOAT_EQ(p["opacity"].get<float>(), 0.5f);
    EXPECT_EQ(p["rect"], nlohmann::json({100.0, 100.0, 300.0, 80.0}));
    // Hidden nodes stay in the dump and are marked, not left out.
    EXPECT_EQ(find("SwipeCard")["visible"], false);
    EXPECT_EQ(find("NameInput")["kind"], "text_input");
}

}  // namespace
}  // namespace veldar
