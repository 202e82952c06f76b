// A content pack mounted while the game runs: the theme's faces and its
// button face effect are read again from the pack, and from the package once
// the pack goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "updates/PatchPack.h"
#include "platform/ResourceFS.h"
#include "platform/Text.h"
#include "ui/kit/ThemeHelper.h"

namespace veldar {
namespace {

namespace fs = std::filesystem;

// The folders come first because an ofstream does not create them. The stream is a temporary, so
// it is flushed and closed at the end of the statement, before write_pack reads the file. Binary
// mode keeps font bytes from newline translation.
void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(ThemePack, APackWithAnotherFontChangesTheFaceTheThemeHandsOut) {
    ResourceFS& resources = ResourceFS::instance();
    const auto other_face = resources.read("assets/fonts/DejaVuSans.ttf");
    ASSERT_TRUE(other_face.has_value());
    const std::string patched_effect =
        "#version 330 core\nin vec2 v_uv;\nout vec4 frag;\nuniform sampler2D u_content;\n"
        "void main() { frag = texture(u_content, v_uv); }\n";
    // The process id keeps test runs side by side out of each other's folder, and remove_all
    // clears what an earlier run with the same id left.
    const fs::path root = fs::temp_directory_path() / ("veldar_theme_pack_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // DejaVu's bytes go in under Playfair's name, so the path stays the same and only the measured
    // width tells which file was loaded.
    write_file(root / "pack/assets/fonts/PlayfairDisplay-Bold.ttf", *other_face);
    write_file(root / "pack/shaders/button_3d.frag", patched_effect);
    std::string error;
    ASSERT_TRUE(ota::write_pack(root / "pack", root / "pack.zip", error)) << error;

    const std::string title = "VELDAR VE ZIMRAL";
    const FontRef packaged = ThemeHelper::serif_bold();
    const float packaged_width = packaged->measure(title, 54).x;
    const float other_width = Font::load("assets/fonts/DejaVuSans.ttf")->measure(title, 54).x;
    // With equal widths the later comparisons could not tell the two faces apart, so the test
    // stops here.
    ASSERT_NE(packaged_width, other_width);
    Button before("Before", "OK");
    ThemeHelper::style_gold_button(before);
    ASSERT_TRUE(before.effect);
    const std::string packaged_effect = before.effect->source();

    ASSERT_TRUE(resources.mount_pack(root / "pack.zip"));
    const FontRef patched = ThemeHelper::serif_bold();
    EXPECT_NE(patched.get(), packaged.get());
    EXPECT_FLOAT_EQ(patched->measure(title, 54).x, other_width);
    EXPECT_EQ(ThemeHelper::sans_med()->path(), ThemeHelper::SANS_PATH);  // the other faces load again too
    Button after("After", "OK");
    ThemeHelper::style_gold_button(after);
    ASSERT_TRUE(after.effect);
    EXPECT_EQ(after.effect->source(), patched_effect);
    // What was styled before keeps what it holds.
    EXPECT_FLOAT_EQ(packaged->measure(title, 54).x, packaged_width);
    EXPECT_EQ(before.effect->source(), packaged_effect);

    // ResourceFS is one instance for the whole process: a pack left mounted would reach the tests
    // that follow. It is unmounted before its zip is deleted.
    resources.unmount_pack();
    EXPECT_FLOAT_EQ(ThemeHelper::serif_bold()->measure(title, 54).x, packaged_width);
    fs::remove_all(root);
}

}  // namespace
}  // namespace veldar
