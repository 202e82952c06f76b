/*
 * Lays out and measures text with real font files and checks the resulting lines and glyphs:
 * wrapping, alignment, fallback faces, damaged input and label sizes. Font::load gives a face,
 * whose layout() fills a TextLayout that the tests use again from call to call. Lines refer to
 * their glyphs by first index and count, so positions are read through both lists.
 */
#include <gtest/gtest.h>

#include "platform/SceneTree.h"
#include "platform/Text.h"
#include "platform/Widgets.h"

namespace veldar {
namespace {

FontRef sans() { return Font::load("assets/fonts/PlusJakartaSans.ttf", 500); }

TEST(Text, WrapsAtWordsWithinTheWidth) {
    TextLayout layout;
    TextOptions o;
    o.size = 20;
    o.wrap_width = 160;
    o.line_spacing = 4;
    sans()->layout("Taraftar yeni transfer istiyor, bütçe ise alarm veriyor.", o, layout);
    ASSERT_GE(layout.lines.size(), 3u);
    for (const TextLine& line : layout.lines) EXPECT_LE(line.width, 160.0f);
    const float lh = sans()->line_height(20);
    // Spacing goes between lines and not after the last: three lines are three line heights plus
    // 8.
    EXPECT_FLOAT_EQ(layout.size.y, layout.lines.size() * lh + (layout.lines.size() - 1) * 4);
    EXPECT_FLOAT_EQ(layout.lines[1].baseline - layout.lines[0].baseline, lh + 4);

    // A word wider than the width is split rather than overflowing without end.
    sans()->layout("ŞAMPİYONLUKLARIMIZDAN", {20, 60, 0, HAlign::Left}, layout);
    EXPECT_GE(layout.lines.size(), 2u);
    // A wrap width of 0 turns wrapping off, so the line break alone makes the second line.
    sans()->layout("bir\nüç", {20, 0, 0, HAlign::Left}, layout);
    EXPECT_EQ(layout.lines.size(), 2u);
}

TEST(Text, HeavierWeightsAreWiderAndCentredLinesAlign) {
    const Vec2 medium = Font::load("assets/fonts/PlusJakartaSans.ttf", 500)->measure("İSTANBUL ŞAMPİYON", 24);
    const Vec2 bold = Font::load("assets/fonts/PlusJakartaSans.ttf", 800)->measure("İSTANBUL ŞAMPİYON", 24);
    EXPECT_GT(medium.x, 50);
    EXPECT_GT(bold.x, medium.x);

    TextLayout layout;
    sans()->layout("kısa\nbiraz daha uzun", {20, 0, 0, HAlign::Center, 300}, layout);
    const TextLine& first = layout.lines[0];
    const float left = layout.glyphs[first.first].x;
    EXPECT_NEAR(left, (300 - first.width) / 2, 2.0);
}

// Spaces where a line ends add nothing to its width, so a centred line sits
// where the same words alone would: before a wrap, and before a line break.
TEST(Text, TrailingSpacesTakeNoWidthOnACentredLine) {
    TextLayout alone;
    sans()->layout("Taraftar", {20, 0, 0, HAlign::Center, 300}, alone);
    ASSERT_EQ(alone.lines.size(), 1u);
    // One unit wider than the first word, so the word fits but the next one has to wrap.
    const float wrap = alone.lines[0].width + 1;
    const struct {
        const char* text;
        float wrap_width;
    } cases[] = {{"Taraftar   istiyor", wrap}, {"Taraftar   \nistiyor", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout layout;
        sans()->layout(c.text, {20, c.wrap_width, 0, HAlign::Center, 300}, layout);
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_NEAR(layout.lines[0].width, alone.lines[0].width, 0.01);
        // Equal counts show that the trailing spaces are left out of the line's glyph range as
        // well as its width.
        EXPECT_EQ(layout.lines[0].count, alone.lines[0].count);
        EXPECT_FLOAT_EQ(layout.glyphs[layout.lines[0].first].x, alone.glyphs[0].x);
    }
}

TEST(Text, SymbolsAndEmojiComeFromTheFallbackFaces) {
    TextLayout layout;
    sans()->layout("★ ◄ ► ⚡ 🔥", {24, 0, 0, HAlign::Left}, layout);
    ASSERT_EQ(layout.glyphs.size(), 9u);  // five symbols and four spaces
    for (const PlacedGlyph& g : layout.glyphs) EXPECT_NE(g.glyph, 0u) << "a .notdef box";
    EXPECT_GT(layout.size.x, 24 * 4);
    sans()->layout("A🔥", {24, 0, 0, HAlign::Left}, layout);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    // Each glyph carries its own face: the letter and the emoji come from different ones, and
    // their glyph indices belong to different fonts.
    EXPECT_NE(layout.glyphs[0].face, layout.glyphs[1].face);
}

TEST(Text, OddInputLaysOutSafely) {
    const std::string huge(200000, 'a');
    const struct {
        std::string text;
        float size, wrap;
    } cases[] = {
        {"", 20, 0},
        {"\xC3", 20, 0},                  // a cut sequence
        {"\xF7\xBF\xBF\xBFx\xFF", 20, 0},  // out of Unicode's range, a stray byte
        {"İSTANBUL ŞAMPİYON", 20, 1},      // wrapped narrower than a letter
        {"\n\n\n", 20, 100},
        {"GOL", 0, 0},
        {"GOL", -5, 0},
        {huge, 16, 300},
    };
    // One layout serves every case, so old results must be replaced. "GOL" may have at most 3
    // glyphs, and would fail if those of the longer text before it remained.
    TextLayout layout;
    for (const auto& c : cases) {
        sans()->layout(c.text, {c.size, c.wrap, 0, HAlign::Center}, layout);
        EXPECT_GE(layout.size.x, 0.0f) << c.text.substr(0, 20);
        EXPECT_GE(layout.size.y, 0.0f) << c.text.substr(0, 20);
        // A glyph uses up at least one byte of input, so the byte count is an upper limit even for
        // broken sequences. The message is cut to 20 bytes because one case is 200000 long.
        EXPECT_LE(layout.glyphs.size(), c.text.size()) << c.text.substr(0, 20);
    }
}

TEST(Text, AMissingFaceFallsBackSilently) {
    auto missing = Font::load("assets/fonts/NoSuchFace.ttf", 700);
    EXPECT_TRUE(missing->is_default());
    EXPECT_GT(missing->measure("GOL", 30).x, 0);
    // Shows that the face used by the other tests is really loaded, so they do not measure the
    // default by mistake.
    EXPECT_FALSE(sans()->is_default());
}

TEST(Text, LabelsMeasureForLayout) {
    SceneTree tree;
    auto& label = tree.root().add<Label>("Body", "Kararını verirken kulübün dört direğini de gözet.");
    label.font = sans();
    label.font_size = 18;
    // Measured before autowrap is on, so this is the height of a single line.
    const Vec2 one_line = label.minimum_size();
    label.autowrap = true;
    label.set_rect(0, 0, 150, 10);
    tree.layout();
    EXPECT_GT(label.size().y, one_line.y * 2);  // grew to hold the wrapped lines
    // A wrapping label asks for no width of its own, which lets its parent make it narrow.
    EXPECT_EQ(label.minimum_size().x, 0);
}

}  // namespace
}  // namespace veldar
