// Font: the fallback chain and layout (itemising, shaping, wrapping, aligning).

#include <algorithm>
#include <cmath>

#include "platform/ResourceFS.h"
#include "platform/text/FontFiles.h"

namespace veldar {

using namespace text;

namespace {

// Lifetime: a loaded face is shared by every caller until the assets change;
// then the lookup is forgotten (Font::clear_cache) and the next load reads
// the file again, while faces already held keep working.
std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<Font>>& font_cache() {
    static std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<Font>> cache;
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { Font::clear_cache(); });
    return cache;
}

// Holds a second reference to the default font beside the cache's, so clear_cache has to reset
// both.
std::shared_ptr<Font>& default_font_slot() {
    static std::shared_ptr<Font> font;
    return font;
}

}  // namespace

// Font::load adds only files that loaded, so the chain has no nulls, though it may be empty. The
// pointers don't own: the files belong to font_files() or, after a reset, to retired_font_files().
struct Font::Impl {
    std::vector<FontFile*> chain;  // primary first, then the fallbacks
    float weight = 0;
};

namespace {

// Tries the candidates in order and stops at the first that loads. Misses are remembered by
// load_file, so repeating the search is cheap.
FontFile* first_loadable(std::initializer_list<std::pair<const char*, bool>> candidates) {
    for (const auto& [path, system] : candidates)
        if (FontFile* f = load_file(path, system)) return f;
    return nullptr;
}

// From weight 600 up the bold file is tried first; if it is missing, the regular one still serves.
FontFile* default_file(float weight) {
    if (weight >= 600) {
        if (FontFile* bold = first_loadable({{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", true}})) return bold;
    }
    return first_loadable({{"assets/fonts/DejaVuSans.ttf", false}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true}});
}

FontFile* symbol_file() {
    return first_loadable({{"assets/fonts/DejaVuSans.ttf", false}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true}});
}

FontFile* emoji_file() {
    return first_loadable({{"assets/fonts/NotoColorEmoji.ttf", false}, {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", true}});
}

// Joiners, variation selectors, the keycap mark, combining accents, skin tones and tag characters
// modify the character before them. They must be shaped in the same run as it, or the font can't
// combine them into one glyph.
bool sticks_to_previous(std::uint32_t cp) {
    return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x20E3 || (cp >= 0x0300 && cp <= 0x036F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

// The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. A stray lead byte or a sequence cut off by the end
// of the text gives U+FFFD and moves on one byte, so the loop always advances.
void decode_utf8(std::string_view s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6 && i + 1 < s.size()) cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F), len = 2;
        else if ((c >> 4) == 0xE && i + 2 < s.size()) cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), len = 3;
        else if ((c >> 3) == 0x1E && i + 3 < s.size())
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F), len = 4;
        out.push_back(cp);
        i += len;
    }
}

// The cluster is the index of the source character, counted from the start of its paragraph.
// Offsets and advance are already in pixels.
struct ShapedGlyph {
    FaceInstance* face;
    std::uint32_t glyph;
    std::uint32_t cluster;
    float x_offset, y_offset, advance;
};

}  // namespace

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

// Fonts are shared by path and quarter-step weight. A path that is empty or fails to load still
// yields a font, built on the default file and marked is_default_.
std::shared_ptr<Font> Font::load(std::string_view path, float weight) {
    auto& cache = font_cache();
    const auto key = std::make_pair(std::string(path), quantize(weight));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto impl = std::make_unique<Impl>();
    impl->weight = weight;
    FontFile* primary = path.empty() ? nullptr : load_file(std::string(path), false);
    const bool fell_back = primary == nullptr;
    if (!primary) primary = default_file(weight);
    if (primary) impl->chain.push_back(primary);
    // A regular-weight default font has the symbol file as its primary already, so it isn't added
    // twice.
    for (FontFile* f : {symbol_file(), emoji_file()})
        if (f && f != primary) impl->chain.push_back(f);
    auto font = std::make_shared<Font>(std::move(impl));
    font->path_ = std::string(path);
    font->weight_ = weight;
    font->is_default_ = fell_back;
    cache[key] = font;
    return font;
}

std::shared_ptr<Font> Font::default_font() {
    std::shared_ptr<Font>& font = default_font_slot();
    if (!font) font = load("", 0);
    return font;
}

// Files are moved to the retired list before the table is cleared, because fonts still held by
// callers point to them. Null entries are dropped, so files that were missing get another try.
void Font::clear_cache() {
    for (auto& [key, file] : font_files())
        if (file) retired_font_files().push_back(std::move(file));
    font_files().clear();
    font_cache().clear();
    default_font_slot().reset();
}

FaceInstance* Font::instance(std::size_t chain_index, float pixel_size) const {
    if (chain_index >= impl_->chain.size()) return nullptr;
    FontFile* f = impl_->chain[chain_index];
    // A file without a weight axis is asked for at weight 0, so fonts of different weights share
    // one instance of it.
    return instance_of(f, f->has_weight_axis ? impl_->weight : 0, pixel_size);
}

float Font::ascent(float size) const {
    FaceInstance* f = instance(0, size);
    // With no usable face, ascent and descent are estimated as 0.8 and 0.2 of the size, which
    // together make one size.
    return f ? f->ascent : size * 0.8f;
}
float Font::descent(float size) const {
    FaceInstance* f = instance(0, size);
    return f ? f->descent : size * 0.2f;
}
// Rounded up to a whole pixel: 15.2 + 3.9 gives 20.
float Font::line_height(float size) const { return std::ceil(ascent(size) + descent(size)); }

// Runs a complete layout and keeps only its size, so it costs as much as layout itself.
Vec2 Font::measure(std::string_view text, float size) const {
    TextLayout l;
    TextOptions o;
    o.size = size;
    layout(text, o, l);
    return l.size;
}

// Works paragraph by paragraph: picks a face for each character, shapes each run of one face, then
// cuts the glyphs into lines. Alignment comes last, since it may need the widest line. With no
// fonts or no positive size the result has no lines.
void Font::layout(std::string_view text, const TextOptions& o, TextLayout& out) const {
    out.glyphs.clear();
    out.lines.clear();
    out.size = {};
    out.font_size = o.size;
    if (impl_->chain.empty() || o.size <= 0) return;

    // Scratch storage reused across calls: shaping allocates only while warming up.
    static thread_local std::vector<std::uint32_t> cps;
    static thread_local std::vector<std::uint8_t> face_of;
    static thread_local std::vector<ShapedGlyph> shaped;
    static thread_local hb_buffer_t* buf = hb_buffer_create();
    decode_utf8(text, cps);

    const float ascent = this->ascent(o.size);
    const float line_h = line_height(o.size);
    // Load puts at most three files in a chain, so eight places are enough. An entry is null when
    // its instance can't be made.
    FaceInstance* faces[8] = {};
    const std::size_t chain = std::min<std::size_t>(impl_->chain.size(), 8);
    for (std::size_t i = 0; i < chain; ++i) faces[i] = instance(i, o.size);

    float widest = 0;
    std::size_t para_start = 0;
    auto emit_line = [&](std::size_t first, std::size_t count, float width) {
        TextLine line;
        line.first = first;
        line.count = count;
        line.width = width;
        // The line count is read before the push, so the first line sits at the ascent. With
        // ascent 15, line height 20 and spacing 4 the baselines are 15, 39 and 63.
        line.baseline = ascent + static_cast<float>(out.lines.size()) * (line_h + o.line_spacing);
        out.lines.push_back(line);
        widest = std::max(widest, width);
    };

    // The test is <= so that text ending in a newline gets a last empty line, and empty text gets
    // one line.
    while (para_start <= cps.size()) {
        std::size_t para_end = para_start;
        while (para_end < cps.size() && cps[para_end] != '\n') ++para_end;
        const std::size_t n = para_end - para_start;

        // Itemise: each character goes to the first face of the chain that has it.
        face_of.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t cp = cps[para_start + i];
            // A space stays with the face before it, which avoids splitting a run at each word; if
            // that face has no space, the primary takes it.
            if (i > 0 && (sticks_to_previous(cp) || cp == ' ')) {
                face_of[i] = face_of[i - 1];
                if (cp == ' ' && !(faces[face_of[i]] && FT_Get_Char_Index(faces[face_of[i]]->face, cp))) face_of[i] = 0;
                continue;
            }
            // When no face has the character it stays with the primary, which shows its
            // missing-glyph shape.
            std::uint8_t pick = 0;
            for (std::size_t k = 0; k < chain; ++k)
                if (faces[k] && FT_Get_Char_Index(faces[k]->face, cp) != 0) {
                    pick = static_cast<std::uint8_t>(k);
                    break;
                }
            face_of[i] = pick;
        }

        // Shape each run of one face.
        shaped.clear();
        std::size_t run = 0;
        while (run < n) {
            std::size_t end = run;
            while (end < n && face_of[end] == face_of[run]) ++end;
            FaceInstance* fi = faces[face_of[run]];
            if (fi) {
                hb_buffer_clear_contents(buf);
                // The whole paragraph is passed with the run marked inside it, so the shaper sees
                // the neighbouring characters and clusters count from the paragraph's start. The
                // line breaking below relies on that.
                hb_buffer_add_codepoints(buf, cps.data() + para_start, static_cast<int>(n), static_cast<unsigned>(run),
                                         static_cast<int>(end - run));
                hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
                hb_buffer_set_language(buf, hb_language_from_string("tr", 2));
                // Fills in only what is still unset, here the script, so direction and language
                // must be set before it.
                hb_buffer_guess_segment_properties(buf);
                hb_shape(fi->hb, buf, nullptr, 0);
                unsigned count = 0;
                const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
                const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
                // HarfBuzz positions are in 1/64 pixel of the face's own size. At unit_scale 0.5
                // an advance of 2560 becomes 20 pixels.
                const float k = fi->unit_scale / 64.0f;
                for (unsigned g = 0; g < count; ++g)
                    shaped.push_back({fi, info[g].codepoint, info[g].cluster, pos[g].x_offset * k, pos[g].y_offset * k,
                                      pos[g].x_advance * k});
            }
            run = end;
        }

        // Break into lines at spaces, or inside a word that alone is too wide.
        std::size_t line_first = 0;
        // The second condition lets an empty paragraph through once, to emit its empty line.
        while (line_first < shaped.size() || (line_first == 0 && shaped.empty())) {
            float pen = 0;
            std::size_t i = line_first;
            std::size_t last_break = SIZE_MAX;  // index of the space glyph to break at
            float width_at_break = 0;
            for (; i < shaped.size(); ++i) {
                const bool space = cps[para_start + shaped[i].cluster] == ' ';
                // Spaces may run past the edge without forcing a break. Requiring i > line_first
                // puts at least one glyph on each line, so a width narrower than a glyph can't
                // stall the loop.
                if (o.wrap_width > 0 && !space && pen + shaped[i].advance > o.wrap_width && i > line_first) {
                    break;
                }
                if (space) {
                    last_break = i;
                    width_at_break = pen;
                }
                pen += shaped[i].advance;
            }
            std::size_t line_end = i;  // exclusive
            std::size_t next = i;
            float width = pen;
            // With glyphs 10 wide and a wrap width of 50, "abc def" overflows at the e. The line
            // goes back to the space, with width 30, and the next starts at the d. A word with no
            // space before it is cut where it overflows; a space that opens the line doesn't count
            // as a break, as it would leave the line empty.
            if (i < shaped.size() && last_break != SIZE_MAX && last_break > line_first) {
                line_end = last_break;
                next = last_break + 1;
                width = width_at_break;
            } else if (i < shaped.size()) {
                width = pen;
            }
            // Trailing spaces take no width.
            while (line_end > line_first && cps[para_start + shaped[line_end - 1].cluster] == ' ') {
                --line_end;
                width -= shaped[line_end].advance;
            }
            const std::size_t first_out = out.glyphs.size();
            float x = 0;
            // Must match the baseline emit_line computes, so the line is emitted after its glyphs
            // are placed.
            const float baseline = ascent + static_cast<float>(out.lines.size()) * (line_h + o.line_spacing);
            for (std::size_t g = line_first; g < line_end; ++g) {
                const ShapedGlyph& sg = shaped[g];
                // HarfBuzz offsets point up while y here grows downwards, hence the minus.
                out.glyphs.push_back({sg.face, sg.glyph, x + sg.x_offset, baseline - sg.y_offset});
                x += sg.advance;
            }
            emit_line(first_out, out.glyphs.size() - first_out, std::max(0.0f, width));
            if (shaped.empty()) break;
            line_first = next;
            // Spaces at the start of a wrapped line are dropped.
            while (line_first < shaped.size() && cps[para_start + shaped[line_first].cluster] == ' ' && o.wrap_width > 0)
                ++line_first;
        }
        if (para_end >= cps.size()) break;
        para_start = para_end + 1;
    }

    // Without a box the lines align against the widest of them.
    const float box = o.box_width > 0 ? o.box_width : widest;
    if (o.align != HAlign::Left) {
        for (TextLine& line : out.lines) {
            const float shift = o.align == HAlign::Center ? std::floor((box - line.width) / 2) : box - line.width;
            for (std::size_t g = line.first; g < line.first + line.count; ++g) out.glyphs[g].x += shift;
        }
    }
    const float lines = static_cast<float>(out.lines.size());
    // Spacing counts between lines only: three lines of 20 with spacing 4 are 68 high.
    out.size = {std::ceil(widest), lines * line_h + std::max(0.0f, lines - 1) * o.line_spacing};
}

}  // namespace veldar
