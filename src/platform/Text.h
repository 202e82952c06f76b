#pragma once
// Fonts and shaped text.
//
//   auto face = Font::load("assets/fonts/PlusJakartaSans.ttf", 700);  // "wght" 700
//   Vec2 size = face->measure("İSTANBUL", 22);                        // logical pixels
//
// A font is a file at a weight (0: the file's own). Glyphs the face lacks come
// from the fallback chain: assets/fonts/DejaVuSans.ttf for symbols, then
// assets/fonts/NotoColorEmoji.ttf for emoji (system copies of both serve when
// the packaged ones are missing). A file that cannot be loaded gives the
// default face silently (is_default() tells), keeping the requested weight
// where that face has a "wght" axis. Shaping and kerning are HarfBuzz's;
// measuring needs no GPU, so headless layout is exact.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace veldar {

struct FaceInstance;  // a font file at a weight and pixel size (text/FontFiles.h)

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct PlacedGlyph {
    FaceInstance* face = nullptr;
    std::uint32_t glyph = 0;
    float x = 0, y = 0;  // pen position on the baseline, logical pixels from the layout's top-left
};

struct TextLine {
    std::size_t first = 0, count = 0;  // range in TextLayout::glyphs
    float width = 0;
    float baseline = 0;
};

// The shaped form of a text: lines of positioned glyphs.
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    Vec2 size;
    float font_size = 0;
};

struct TextOptions {
    float size = 16;
    float wrap_width = 0;     // 0: no wrapping; lines break only at '\n'
    float line_spacing = 0;   // extra pixels between lines
    HAlign align = HAlign::Left;
    float box_width = 0;      // width the lines align within (0: the widest line)
};

class Font {
public:
    static std::shared_ptr<Font> load(std::string_view path, float weight = 0);
    static std::shared_ptr<Font> default_font();
    // Forgets the loaded faces so the next load reads the files again (after
    // a pack is mounted or unmounted). Fonts already held keep working.
    static void clear_cache();

    const std::string& path() const { return path_; }
    float weight() const { return weight_; }
    bool is_default() const { return is_default_; }

    float ascent(float size) const;
    float descent(float size) const;  // positive, below the baseline
    float line_height(float size) const;

    // Shapes `text` into `out` (reusing its storage).
    void layout(std::string_view text, const TextOptions& options, TextLayout& out) const;
    Vec2 measure(std::string_view text, float size) const;

    // The instance of the face chain's member `index` at a pixel size (renderer use).
    FaceInstance* instance(std::size_t chain_index, float pixel_size) const;

    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    ~Font();

private:
    std::string path_;
    float weight_ = 0;
    bool is_default_ = false;
    std::unique_ptr<Impl> impl_;
};

using FontRef = std::shared_ptr<Font>;

// The same face at another pixel size (the renderer rasterises at device size).
FaceInstance* face_at_size(FaceInstance* face, float pixel_size);

// A glyph ready to draw: its place in the glyph atlas and its offset from the pen.
struct GlyphSprite {
    int atlas_x = 0, atlas_y = 0, w = 0, h = 0;
    float left = 0, top = 0;  // bearing in device pixels
    float scale = 1;          // device pixels per atlas pixel (colour bitmaps)
    bool color = false;       // colour emoji: drawn as an image, not tinted
    bool valid = false;
};

// The CPU side of the glyph atlas; the renderer uploads the changed rows.
// It starts small and grows taller as it fills (the rows already placed
// stay where they are): the title's faces and icons fill under a hundred
// rows, so it holds half a megabyte, not the largest atlas it might need. Sprite positions are in atlas
// pixels; the renderer scales them by the size at the moment it draws.
class GlyphAtlas {
public:
    static constexpr int WIDTH = 1024;
    static constexpr int FIRST_HEIGHT = 128;
    static constexpr int MAX_HEIGHT = 1024;
    static GlyphAtlas& instance();

    // The glyph of `face` (whose pixel size is the device size) with an
    // outline of `outline_px` device pixels (0: the filled glyph).
    const GlyphSprite& get(FaceInstance* face, std::uint32_t glyph, float device_size, float outline_px);

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // RGBA8, WIDTH×height(); empty once dropped
    int height() const { return height_; }
    int dirty_top() const { return dirty_top_; }
    int dirty_bottom() const { return dirty_bottom_; }
    void clear_dirty() {
        dirty_top_ = height_, dirty_bottom_ = 0;
        staged_.clear(), staging_.clear();
        wants_clear_ = false;
    }
    // Once the atlas is as tall as it gets and the GPU holds every row, the
    // CPU copy goes (the renderer says so): sprites placed from then on wait
    // in staged() until uploaded, and after a wipe wants_clear() asks for the
    // texture to be cleared first.
    void drop_pixels();
    // A new texture starts empty: without its CPU copy the atlas starts again.
    void texture_remade() {
        if (!holds_pixels()) wipe();
    }
    bool holds_pixels() const { return !pixels_.empty(); }
    struct Staged {
        int x, y, w, h;
        std::size_t offset;  // of its RGBA8 rows in staging()
    };
    const std::vector<Staged>& staged() const { return staged_; }
    const std::uint8_t* staging() const { return staging_.data(); }
    bool wants_clear() const { return wants_clear_; }
    // Bumps whenever the atlas was wiped to make room.
    std::uint32_t generation() const { return generation_; }
    // Small images (SVG rasters) share the atlas so icons and text draw in
    // one batch. Copies w×h RGBA pixels in; false when they cannot fit.
    // A wipe drops them with the glyphs: compare generation() to know.
    bool add_image(int w, int h, const std::uint8_t* rgba, int& x, int& y);
    static constexpr int MAX_IMAGE = 384;

private:
    GlyphAtlas();
    struct Key {
        const void* face;
        std::uint32_t glyph;
        std::uint32_t size_q, outline_q;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    std::size_t find_slot(const Key& key) const;
    void grow_table();
    bool place(int w, int h, int& x, int& y);
    // Where the rows of a sprite just placed at (x, y) go: the atlas's own
    // rows, or its staged copy once the CPU atlas is dropped.
    std::uint8_t* begin_sprite(int x, int y, int w, int h, std::size_t& stride);
    void wipe();
    void reset_skyline();
    std::vector<std::uint8_t> pixels_;
    std::vector<Staged> staged_;
    std::vector<std::uint8_t> staging_;
    bool wants_clear_ = false;
    struct Entry { Key key; GlyphSprite sprite; };
    std::vector<Entry> table_;  // open addressing, no allocation per lookup (only when it doubles)
    std::size_t used_ = 0;
    struct Segment { int x, y, w; };
    std::vector<Segment> skyline_;  // the filled area's outline, left to right
    int height_ = FIRST_HEIGHT;
    int dirty_top_ = FIRST_HEIGHT, dirty_bottom_ = 0;
    std::uint32_t generation_ = 0;
    GlyphSprite invalid_;
};

}  // namespace veldar
