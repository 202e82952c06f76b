// Text: font files, sized faces, shaping with line breaking, and the glyph atlas.
//   1. Font files and sized face instances (FreeType + HarfBuzz objects)
//   2. Font: the fallback chain and layout (itemising, shaping, wrapping, aligning)
//   3. GlyphAtlas: rasterising filled and outlined glyphs into one RGBA texture

#include "platform/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MULTIPLE_MASTERS_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/ResourceFS.h"

namespace veldar {

// 1. Files and instances -----------------------------------------------------

namespace {

FT_Library ft_library() {
    // Runs once, on the first call. A failed start-up is kept as null, and load_file checks for
    // that before it opens anything, so every font load then fails quietly instead of crashing.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

// FreeType reads a memory face straight from the buffer it was given, so `bytes` must stay
// unchanged and in place for as long as a face made from it is open. Chains and instance keys hold
// plain pointers to this struct, so it must not be freed while they exist.
struct FontFile {
    std::string path;
    std::string bytes;
    // Decides whether a weight is passed on at all: Font::instance asks for weight 0 when this is
    // false, so every weight of such a file shares one instance.
    bool has_weight_axis = false;
    bool is_color = false;
};

std::optional<std::string> read_system_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// Files stay loaded for the life of the process: faces are few and shared.
// A cache reset only forgets the lookup; the bytes stay, because faces and
// atlas entries made from them still point into them.
std::map<std::string, std::unique_ptr<FontFile>>& font_files() {
    static std::map<std::string, std::unique_ptr<FontFile>> files;
    return files;
}

// Files that clear_cache takes out of the lookup end up here. Moving the unique_ptr leaves the
// FontFile at the same address, so the pointers in older chains and instances stay good.
std::vector<std::unique_ptr<FontFile>>& retired_font_files() {
    static std::vector<std::unique_ptr<FontFile>> retired;
    return retired;
}

// Lifetime: a loaded face is shared by every caller until the assets change;
// then the lookup is forgotten (Font::clear_cache) and the next load reads
// the file again, while faces already held keep working.
std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<Font>>& font_cache() {
    static std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<Font>> cache;
    // Connected on the first use of the cache; before that there is nothing cached to forget.
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { Font::clear_cache(); });
    return cache;
}

std::shared_ptr<Font>& default_font_slot() {
    static std::shared_ptr<Font> font;
    return font;
}

// Returns the file's shared record, or null if it cannot be read or opened. Both outcomes are
// stored, so a missing file is looked for once and not again until clear_cache. `system` picks the
// disk over the resource file system.
FontFile* load_file(const std::string& path, bool system) {
    auto& files = font_files();
    // The prefix keeps one path read from the two sources apart.
    const std::string key = (system ? "sys:" : "res:") + path;
    if (auto it = files.find(key); it != files.end()) return it->second.get();
    std::optional<std::string> bytes = system ? read_system_file(path) : ResourceFS::instance().read(path);
    FontFile* result = nullptr;
    if (bytes && ft_library()) {
        FT_Face probe = nullptr;
        // A short-lived face, opened to check that FreeType accepts the data and to read the
        // colour and weight-axis flags.
        if (FT_New_Memory_Face(ft_library(), reinterpret_cast<const FT_Byte*>(bytes->data()),
                               static_cast<FT_Long>(bytes->size()), 0, &probe) == 0) {
            auto file = std::make_unique<FontFile>();
            file->path = path;
            file->is_color = FT_HAS_COLOR(probe);
            FT_MM_Var* mm = nullptr;
            if (FT_HAS_MULTIPLE_MASTERS(probe) && FT_Get_MM_Var(probe, &mm) == 0) {
                for (FT_UInt i = 0; i < mm->num_axis; ++i)
                    if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) file->has_weight_axis = true;
                FT_Done_MM_Var(ft_library(), mm);
            }
            FT_Done_Face(probe);
            // The bytes move only after the probe is closed, because the probe still refers to the
            // old buffer.
            file->bytes = std::move(*bytes);
            result = file.get();
            files[key] = std::move(file);
            return result;
        }
    }
    files[key] = nullptr;
    return nullptr;
}

}  // namespace

// One font file opened at one weight and one size. instance_of owns these in a map it does not
// erase from, so the raw pointers kept in laid-out glyphs and atlas keys stay valid even after the
// font cache is cleared.
struct FaceInstance {
    FontFile* file = nullptr;
    float weight = 0;
    float size = 0;          // requested pixel size
    float unit_scale = 1;    // pixels per shaped unit (bitmap strikes are scaled)
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    float ascent = 0, descent = 0;

    ~FaceInstance() {
        // The HarfBuzz font holds its own reference to the face, so both must be released here
        // before FreeType frees it.
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Rounds to quarter steps so that nearly equal sizes share a cache entry: 18.1 gives 72.4, stored
// as 72, the same as 18.0, while 18.2 gives 73.
std::uint32_t quantize(float v) { return static_cast<std::uint32_t>(std::lround(v * 4.0f)); }

// Finds or opens the instance for a file, weight and size. The first request in a quarter step
// sets the real size for the later ones in it. Null comes back for a null file, a size of zero or
// less, or a face that does not open, so callers must check.
FaceInstance* instance_of(FontFile* file, float weight, float size) {
    struct Key {
        FontFile* file;
        std::uint32_t weight, size;
        bool operator<(const Key& o) const {
            return std::tie(file, weight, size) < std::tie(o.file, o.weight, o.size);
        }
    };
    static std::map<Key, std::unique_ptr<FaceInstance>> instances;
    if (!file || size <= 0) return nullptr;
    const Key key{file, quantize(weight), quantize(size)};
    if (auto it = instances.find(key); it != instances.end()) return it->second.get();

    auto inst = std::make_unique<FaceInstance>();
    inst->file = file;
    inst->weight = weight;
    inst->size = size;
    if (FT_New_Memory_Face(ft_library(), reinterpret_cast<const FT_Byte*>(file->bytes.data()),
                           static_cast<FT_Long>(file->bytes.size()), 0, &inst->face) != 0) {
        instances[key] = nullptr;
        return nullptr;
    }
    FT_Face f = inst->face;
    // Weight 0 leaves a variable font at its default design.
    if (weight > 0 && file->has_weight_axis) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(f, &mm) == 0) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                // FreeType takes the coordinates of all axes together, so the others are filled
                // with their defaults.
                coords[i] = mm->axis[i].def;
                if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
                    // Axis values are 16.16 fixed point: 700 becomes 45875200. The clamp holds a
                    // weight outside the font's range at its nearest end.
                    const FT_Fixed w = static_cast<FT_Fixed>(weight * 65536.0f);
                    coords[i] = std::clamp(w, mm->axis[i].minimum, mm->axis[i].maximum);
                }
            }
            FT_Set_Var_Design_Coordinates(f, mm->num_axis, coords.data());
            FT_Done_MM_Var(ft_library(), mm);
        }
    }
    if (FT_IS_SCALABLE(f)) {
        // Sizes are 26.6 fixed point, and at 72 dpi a point is a pixel: 18.5 becomes 1184.
        FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
    } else if (f->num_fixed_sizes > 0) {
        // Colour emoji come as bitmap strikes: pick the nearest at or above the size.
        int best = 0;
        for (int i = 0; i < f->num_fixed_sizes; ++i) {
            const float h = static_cast<float>(f->available_sizes[i].y_ppem) / 64.0f;
            const float bh = static_cast<float>(f->available_sizes[best].y_ppem) / 64.0f;
            // With strikes of 20, 32 and 64 and a size of 30, 20 is replaced by 32, and 64 is
            // passed over as farther away. If every strike is too small, the largest wins.
            if ((h >= size && (bh < size || h < bh)) || (bh < size && h > bh)) best = i;
        }
        FT_Select_Size(f, best);
        // A 136-pixel strike used at size 34 gives 0.25. Advances, metrics and the atlas bitmap
        // are all multiplied by it.
        inst->unit_scale = size / (static_cast<float>(f->available_sizes[best].y_ppem) / 64.0f);
    }
    // Made after the weight and size are set, since HarfBuzz takes its scale from the face as it
    // then stands. Without hinting the advances stay fractional and are not fitted to the pixel
    // grid.
    inst->hb = hb_ft_font_create_referenced(f);
    hb_ft_font_set_load_flags(inst->hb, FT_LOAD_NO_HINTING | (file->is_color ? FT_LOAD_COLOR : 0));
    hb_ft_font_changed(inst->hb);
    inst->ascent = static_cast<float>(f->size->metrics.ascender) / 64.0f * inst->unit_scale;
    // FreeType's descender is negative below the baseline; the sign is turned so that ascent plus
    // descent is the line's height.
    inst->descent = -static_cast<float>(f->size->metrics.descender) / 64.0f * inst->unit_scale;
    FaceInstance* out = inst.get();
    instances[key] = std::move(inst);
    return out;
}

}  // namespace

// The same file and weight at another size, so that glyphs laid out at one size can be rasterised
// at another. Null in, null out.
FaceInstance* face_at_size(FaceInstance* face, float pixel_size) {
    return face ? instance_of(face->file, face->weight, pixel_size) : nullptr;
}

// 2. Font ------------------------------------------------------------------------

struct Font::Impl {
    // May be empty when no font file at all could be loaded; layout then gives no glyphs and no
    // lines.
    std::vector<FontFile*> chain;  // primary first, then the fallbacks
    float weight = 0;
};

namespace {

// Tries the candidates in order of preference. The flag beside each path is load_file's `system`.
// Misses are remembered there, so asking again costs a map lookup each.
FontFile* first_loadable(std::initializer_list<std::pair<const char*, bool>> candidates) {
    for (const auto& [path, system] : candidates)
        if (FontFile* f = load_file(path, system)) return f;
    return nullptr;
}

FontFile* default_file(float weight) {
    if (weight >= 600) {
        // If the bold file is absent the regular one below is used, whatever the weight.
        if (FontFile* bold = first_loadable({{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", true}})) return bold;
    }
    return first_loadable({{"assets/fonts/DejaVuSans.ttf", false}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true}});
}

// Usually the default face itself, in which case Font::load leaves out the duplicate. It adds
// something when the primary is a named font or the bold file.
FontFile* symbol_file() {
    return first_loadable({{"assets/fonts/DejaVuSans.ttf", false}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true}});
}

FontFile* emoji_file() {
    return first_loadable({{"assets/fonts/NotoColorEmoji.ttf", false}, {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", true}});
}

// Joiners, variation selectors, combining marks and the like alter the character before them. They
// must stay in its face's run, or the sequence would be shaped in pieces and an emoji would fall
// apart into its parts.
bool sticks_to_previous(std::uint32_t cp) {
    return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x20E3 || (cp >= 0x0300 && cp <= 0x036F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

void decode_utf8(std::string_view s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A stray or cut-off lead byte yields this replacement character and moves on one byte, so
        // the loop ends on any input. As a valid case, C3 BC gives (3 << 6) | 0x3C = 0xFC, which
        // is ü.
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

// A shaped glyph before line breaking, with offsets and advance in pixels. `cluster` is the index
// of its character within the paragraph, not within the run or the whole text.
struct ShapedGlyph {
    FaceInstance* face;
    std::uint32_t glyph;
    std::uint32_t cluster;
    float x_offset, y_offset, advance;
};

}  // namespace

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because Impl is a complete type only in this file, and unique_ptr needs that to
// delete it.
Font::~Font() = default;

// Does not return null: a path that is empty or cannot be loaded gives the default file, and
// is_default_ records it. Calls with the same path and quantised weight share one Font.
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
    // Order matters, since layout takes the first face that has a character: the text faces come
    // before the emoji face, so digits and other signs they share are drawn as text.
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

// Moves the loaded files to the retired list before the map is cleared, which would otherwise free
// bytes that open faces still read. Remembered failures are simply dropped, so a file missing
// before is tried again.
void Font::clear_cache() {
    for (auto& [key, file] : font_files())
        if (file) retired_font_files().push_back(std::move(file));
    font_files().clear();
    font_cache().clear();
    default_font_slot().reset();
}

// Null for an index past the chain or a face that does not open; ascent and descent fall back to
// fixed shares of the size in that case.
FaceInstance* Font::instance(std::size_t chain_index, float pixel_size) const {
    if (chain_index >= impl_->chain.size()) return nullptr;
    FontFile* f = impl_->chain[chain_index];
    return instance_of(f, f->has_weight_axis ? impl_->weight : 0, pixel_size);
}

float Font::ascent(float size) const {
    FaceInstance* f = instance(0, size);
    return f ? f->ascent : size * 0.8f;
}
float Font::descent(float size) const {
    FaceInstance* f = instance(0, size);
    return f ? f->descent : size * 0.2f;
}
// Rounded up so that lines sit whole pixels apart: 14.9 + 3.8 becomes 19.
float Font::line_height(float size) const { return std::ceil(ascent(size) + descent(size)); }

// Does a complete layout and throws the glyphs away, so it costs as much as one. Line breaks in
// the text count towards the height.
Vec2 Font::measure(std::string_view text, float size) const {
    TextLayout l;
    TextOptions o;
    o.size = size;
    layout(text, o, l);
    return l.size;
}

// Splits the text into paragraphs at newlines, then for each one picks faces, shapes the runs and
// breaks the glyphs into lines placed from x = 0. Alignment comes last because it may need the
// widest line. `out` is emptied first, so an early return leaves an empty layout rather than an
// old one.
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

    // Line metrics come from the primary face alone, so a fallback glyph such as an emoji does not
    // change the line spacing.
    const float ascent = this->ascent(o.size);
    const float line_h = line_height(o.size);
    FaceInstance* faces[8] = {};
    // Only the first eight faces are considered, to fit the array. An entry may be null and is
    // checked before use.
    const std::size_t chain = std::min<std::size_t>(impl_->chain.size(), 8);
    for (std::size_t i = 0; i < chain; ++i) faces[i] = instance(i, o.size);

    float widest = 0;
    std::size_t para_start = 0;
    auto emit_line = [&](std::size_t first, std::size_t count, float width) {
        TextLine line;
        line.first = first;
        line.count = count;
        line.width = width;
        // The lines already emitted set the position: with ascent 15, height 19 and spacing 2, the
        // third baseline is 15 + 2 × 21 = 57. The loop below works out the same value for its
        // glyphs before calling this.
        line.baseline = ascent + static_cast<float>(out.lines.size()) * (line_h + o.line_spacing);
        out.lines.push_back(line);
        widest = std::max(widest, width);
    };

    // `<=` lets an empty paragraph through at the very end, so an empty text gives one empty line
    // and "a\n" gives two.
    while (para_start <= cps.size()) {
        std::size_t para_end = para_start;
        while (para_end < cps.size() && cps[para_end] != '\n') ++para_end;
        const std::size_t n = para_end - para_start;

        // Itemise: each character goes to the first face of the chain that has it.
        face_of.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t cp = cps[para_start + i];
            // A space keeps the face of the word before it, so words of one face are shaped as a
            // single run. If that face has no space, the primary supplies it.
            if (i > 0 && (sticks_to_previous(cp) || cp == ' ')) {
                face_of[i] = face_of[i - 1];
                if (cp == ' ' && !(faces[face_of[i]] && FT_Get_Char_Index(faces[face_of[i]]->face, cp))) face_of[i] = 0;
                continue;
            }
            // A character that no face has stays with the primary, which draws its missing-glyph
            // shape.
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
                // The whole paragraph is passed with the run marked inside it. HarfBuzz then sees
                // the neighbouring text, and its clusters count from the paragraph's start, which
                // the line breaker relies on to look characters up.
                hb_buffer_add_codepoints(buf, cps.data() + para_start, static_cast<int>(n), static_cast<unsigned>(run),
                                         static_cast<int>(end - run));
                // Set before the guess below, which fills in only what is still unset, here the
                // script. The language lets a font apply its Turkish letter forms.
                hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
                hb_buffer_set_language(buf, hb_language_from_string("tr", 2));
                hb_buffer_guess_segment_properties(buf);
                hb_shape(fi->hb, buf, nullptr, 0);
                unsigned count = 0;
                const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
                const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
                // Positions arrive in 1/64 pixel: an advance of 640 is 10 pixels, or 2.5 in a
                // strike scaled by 0.25.
                const float k = fi->unit_scale / 64.0f;
                for (unsigned g = 0; g < count; ++g)
                    shaped.push_back({fi, info[g].codepoint, info[g].cluster, pos[g].x_offset * k, pos[g].y_offset * k,
                                      pos[g].x_advance * k});
            }
            run = end;
        }

        // Break into lines at spaces, or inside a word that alone is too wide.
        std::size_t line_first = 0;
        // The second condition lets an empty paragraph in once, to emit its empty line; the break
        // on an empty `shaped` then ends it.
        while (line_first < shaped.size() || (line_first == 0 && shaped.empty())) {
            float pen = 0;
            std::size_t i = line_first;
            std::size_t last_break = SIZE_MAX;  // index of the space glyph to break at
            float width_at_break = 0;
            for (; i < shaped.size(); ++i) {
                const bool space = cps[para_start + shaped[i].cluster] == ' ';
                // Spaces do not force a break, as they are trimmed at a line's end. `i >
                // line_first` puts at least one glyph on each line, so the loop advances even when
                // a glyph is wider than the wrap width.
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
            // With advances of 10 and a wrap width of 50, "abc defg" overflows at "e"; the line
            // goes back to the space, is 30 wide, and the next starts at "d". A space that opens
            // the line is no use as a break, since the line would be empty, so the word is cut at
            // `i` instead.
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
                // Needed with double spaces, where the width at the break still includes the first
                // one, and on a last line that ends in spaces.
                width -= shaped[line_end].advance;
            }
            // Lines index out.glyphs, not `shaped`: the dropped spaces make the two counts differ.
            const std::size_t first_out = out.glyphs.size();
            float x = 0;
            const float baseline = ascent + static_cast<float>(out.lines.size()) * (line_h + o.line_spacing);
            for (std::size_t g = line_first; g < line_end; ++g) {
                const ShapedGlyph& sg = shaped[g];
                // HarfBuzz offsets point up while y grows downwards here, hence the minus.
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

    // Without a box the lines are aligned against the widest of them. Centring rounds down to a
    // whole pixel: a 33-wide line in a box of 100 moves by 33, not 33.5.
    const float box = o.box_width > 0 ? o.box_width : widest;
    if (o.align != HAlign::Left) {
        for (TextLine& line : out.lines) {
            const float shift = o.align == HAlign::Center ? std::floor((box - line.width) / 2) : box - line.width;
            for (std::size_t g = line.first; g < line.first + line.count; ++g) out.glyphs[g].x += shift;
        }
    }
    const float lines = static_cast<float>(out.lines.size());
    // The size is that of the text, not the box. Three lines of 19 with spacing 2 are 3 × 19 + 2 ×
    // 2 = 61 high.
    out.size = {std::ceil(widest), lines * line_h + std::max(0.0f, lines - 1) * o.line_spacing};
}

// 3. Glyph atlas -------------------------------------------------------------------

namespace {
// Slots of the open-addressed glyph table. `get` wipes it once more than 11468 (seven tenths) are
// used, so a probe is sure to meet an empty slot and stop.
constexpr std::size_t TABLE_SIZE = 16384;
}

// Lifetime: glyphs and small icon rasters stay until the atlas is full or
// the assets change; either wipes it (bumping the generation), and what is
// drawn next is rasterised again from the faces and images then in use.
GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { atlas.wipe(); });
    return atlas;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<std::size_t>(WIDTH) * FIRST_HEIGHT * 4, 0), table_(TABLE_SIZE) {
    skyline_.reserve(WIDTH);  // at most a segment a column: placing never allocates
    reset_skyline();
    // A white pixel at (0, 0) serves untextured quads drawn with the atlas bound.
    for (int i = 0; i < 4; ++i) pixels_[static_cast<std::size_t>(i)] = 255;
    // The dirty rows run from top up to, but not including, bottom; here that is row 0 with the
    // white pixel.
    dirty_top_ = 0;
    dirty_bottom_ = 1;
}

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.face);
    h ^= (k.glyph * 0x9E3779B1u) + (h << 6) + (h >> 2);
    h ^= (k.size_q * 0x85EBCA6Bu) + (h << 6) + (h >> 2);
    h ^= (k.outline_q * 0xC2B2AE35u) + (h << 6) + (h >> 2);
    return h;
}

// Makes every sprite position and every reference from `get` out of date; the generation lets a
// holder notice. An Entry with a null face marks a free slot. The height is kept, so the pixels
// are not reallocated.
void GlyphAtlas::wipe() {
    std::fill(table_.begin(), table_.end(), Entry{});
    used_ = 0;
    reset_skyline();
    ++generation_;
    dirty_top_ = 0;
    dirty_bottom_ = height_;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    for (int i = 0; i < 4; ++i) pixels_[static_cast<std::size_t>(i)] = 255;
}

// Skyline packing: the atlas keeps the outline of its filled area as
// segments of (x, top, width) across its width, and a sprite goes where its
// bottom lands lowest, leaving no tall empty rows beside short glyphs. The
// rows 0 and 1 hold the white pixel; each sprite keeps a 1-pixel gap.
void GlyphAtlas::reset_skyline() {
    skyline_.clear();
    // Starting at column 1 and row 2 keeps sprites off the white pixel and its neighbours.
    skyline_.push_back({1, 2, WIDTH - 1});
}

// Finds room for a w by h sprite and returns its top left corner. On failure x, y and the skyline
// are left as they were, and the caller decides whether to wipe.
bool GlyphAtlas::place(int w, int h, int& x, int& y) {
    const int pw = w + 1, ph = h + 1;
    if (pw + 1 > WIDTH || ph + 2 > MAX_HEIGHT) return false;
    std::size_t best = skyline_.size();
    int best_y = 0, best_bottom = MAX_HEIGHT + 1, best_w = WIDTH + 1;
    for (std::size_t i = 0; i < skyline_.size(); ++i) {
        const int sx = skyline_[i].x;
        // Segments run from left to right, so once one is too far right, so are the rest.
        if (sx + pw > WIDTH) break;
        // The sprite's top is the highest skyline it spans.
        int top = 0, left = pw;
        // No bound on `j` is needed: the segments cover columns 1 to WIDTH without gaps, and the
        // check above keeps the sprite inside. A 15-wide sprite over segments 10 wide at y 12 and
        // 30 wide at y 5 rests at 12.
        for (std::size_t j = i; left > 0; ++j) {
            top = std::max(top, skyline_[j].y);
            left -= skyline_[j].w;
        }
        const int bottom = top + ph;
        if (bottom > MAX_HEIGHT) continue;
        // On a tie the narrower segment is taken, which saves the wide ones for wide sprites.
        if (bottom < best_bottom || (bottom == best_bottom && skyline_[i].w < best_w)) {
            best = i;
            best_y = top;
            best_bottom = bottom;
            best_w = skyline_[i].w;
        }
    }
    if (best == skyline_.size()) return false;
    if (best_bottom > height_) {
        // Taller by doubling: new rows below, the placed ones untouched.
        while (best_bottom > height_) height_ *= 2;
        // Rows are stored one after another at a fixed width, so growing at the end leaves the
        // offsets of existing pixels alone.
        pixels_.resize(static_cast<std::size_t>(WIDTH) * height_ * 4, 0);
        dirty_top_ = 0;
        dirty_bottom_ = height_;
    }
    x = skyline_[best].x;
    y = best_y;
    // The new segment, then trim the ones it now covers.
    skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(best), Segment{x, best_bottom, pw});
    std::size_t i = best + 1;
    while (i < skyline_.size()) {
        Segment& s = skyline_[i];
        // How far the new segment reaches into this one. For a new one at x 1, 15 wide, an old one
        // at x 1, 10 wide is removed, and the next at x 11, 30 wide, becomes x 16, 25 wide. The
        // skyline stays free of gaps and overlaps.
        const int covered = x + pw - s.x;
        if (covered <= 0) break;
        if (covered < s.w) {
            s.x += covered;
            s.w -= covered;
            break;
        }
        skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Neighbours at one height become one segment.
    for (std::size_t j = 0; j + 1 < skyline_.size();) {
        // `j` stays put after a merge, so a third segment at the same height joins too.
        if (skyline_[j].y == skyline_[j + 1].y) {
            skyline_[j].w += skyline_[j + 1].w;
            skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        } else {
            ++j;
        }
    }
    return true;
}

// Copies a tightly packed RGBA image of w × h × 4 bytes into the atlas. When there is no room it
// wipes and tries once more, so a successful call may still have made earlier positions stale; the
// generation tells.
bool GlyphAtlas::add_image(int w, int h, const std::uint8_t* rgba, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > MAX_IMAGE || h > MAX_IMAGE) return false;
    if (!place(w, h, x, y)) {
        wipe();
        if (!place(w, h, x, y)) return false;
    }
    for (int row = 0; row < h; ++row)
        std::copy_n(rgba + static_cast<std::size_t>(row) * w * 4, static_cast<std::size_t>(w) * 4,
                    &pixels_[(static_cast<std::size_t>(y + row) * WIDTH + x) * 4]);
    dirty_top_ = std::min(dirty_top_, y);
    dirty_bottom_ = std::max(dirty_bottom_, y + h);
    return true;
}

// Returns the cached sprite or rasterises it now. `device_size` serves only as part of the key:
// the face must already be open at that size. The reference points into the table, so a later wipe
// resets what it shows.
const GlyphSprite& GlyphAtlas::get(FaceInstance* face, std::uint32_t glyph, float device_size, float outline_px) {
    if (!face) return invalid_;
    const Key key{face, glyph, quantize(device_size), quantize(outline_px)};
    std::size_t slot = KeyHash()(key) % TABLE_SIZE;
    for (;;) {
        Entry& e = table_[slot];
        // Linear probing: the first free slot proves the glyph absent and is where it will be
        // stored. Entries are removed only all together, so no hole can cut a probe short.
        if (e.key.face == nullptr) break;
        if (e.key == key) return e.sprite;
        slot = (slot + 1) % TABLE_SIZE;
    }
    if (used_ > TABLE_SIZE * 7 / 10) {
        wipe();
        // Starts over because `slot` was found in the old table; the count is now zero, so this
        // does not repeat.
        return get(face, glyph, device_size, outline_px);
    }

    GlyphSprite sprite;
    FT_Face f = face->face;
    const bool color = face->file->is_color;
    // Light hinting adjusts shapes vertically only, which suits the unhinted advances used in
    // layout.
    const FT_Int32 flags = color ? (FT_LOAD_COLOR | FT_LOAD_DEFAULT) : (FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(f, glyph, flags) == 0) {
        FT_Glyph g = nullptr;
        // A copy independent of the face's slot, which the stroker and renderer may replace; it
        // must be released with FT_Done_Glyph.
        if (FT_Get_Glyph(f->glyph, &g) == 0) {
            if (outline_px > 0 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Stroker stroker = nullptr;
                if (FT_Stroker_New(ft_library(), &stroker) == 0) {
                    // The radius is in 1/64 pixel, so 2 pixels is 128. Taking the outside border
                    // gives the whole glyph grown by that much, interior included, not a hollow
                    // ring.
                    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outline_px * 64.0f), FT_STROKER_LINECAP_ROUND,
                                   FT_STROKER_LINEJOIN_ROUND, 0);
                    FT_Glyph_StrokeBorder(&g, stroker, false, true);
                    FT_Stroker_Done(stroker);
                }
            }
            if (g->format == FT_GLYPH_FORMAT_BITMAP || FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, true) == 0) {
                auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
                const FT_Bitmap& bm = bg->bitmap;
                const float k = color ? face->unit_scale : 1.0f;
                const int w = std::max(0, static_cast<int>(std::lround(bm.width * k)));
                const int h = std::max(0, static_cast<int>(std::lround(bm.rows * k)));
                int ax = 0, ay = 0;
                // A blank glyph such as a space has no size: it takes no room in the atlas but is
                // still stored as valid.
                if (w > 0 && h > 0 && !place(w, h, ax, ay)) {
                    FT_Done_Glyph(g);
                    wipe();
                    return get(face, glyph, device_size, outline_px);
                }
                for (int y = 0; y < h; ++y) {
                    std::uint8_t* row = &pixels_[(static_cast<std::size_t>(ay + y) * WIDTH + ax) * 4];
                    for (int x = 0; x < w; ++x) {
                        std::uint8_t* px = row + x * 4;
                        // At a scale of 0.25 the target pixel x = 3 averages source columns 12 to
                        // 15, and likewise for rows. When the strike is enlarged, the max below
                        // still gives one source pixel.
                        if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                            // Area average of the strike's pixels that fall in this one.
                            const int sx0 = static_cast<int>(x / k), sx1 = std::max(sx0 + 1, static_cast<int>((x + 1) / k));
                            const int sy0 = static_cast<int>(y / k), sy1 = std::max(sy0 + 1, static_cast<int>((y + 1) / k));
                            float acc[4] = {0, 0, 0, 0};
                            int cnt = 0;
                            for (int sy = sy0; sy < sy1 && sy < static_cast<int>(bm.rows); ++sy)
                                for (int sx = sx0; sx < sx1 && sx < static_cast<int>(bm.width); ++sx) {
                                    const std::uint8_t* s = bm.buffer + sy * bm.pitch + sx * 4;
                                    acc[0] += s[2], acc[1] += s[1], acc[2] += s[0], acc[3] += s[3];  // premultiplied BGRA
                                    ++cnt;
                                }
                            // No source pixels are left when rounding made the sprite slightly
                            // larger than the scaled strike; the pixel comes out transparent.
                            if (cnt == 0) cnt = 1;
                            // Dividing by alpha turns premultiplied colour into straight: an
                            // average of 64 at alpha 128 becomes 127. Zero alpha gives black
                            // instead of a division by zero.
                            const float a = acc[3] / cnt;
                            px[3] = static_cast<std::uint8_t>(a);
                            for (int c = 0; c < 3; ++c)
                                px[c] = a > 0 ? static_cast<std::uint8_t>(std::min(255.0f, acc[c] / cnt * 255.0f / a)) : 0;
                        } else {
                            // Plain glyphs are white with their coverage in alpha, so a tint can
                            // colour them. In one-bit bitmaps the leftmost pixel is the high bit:
                            // x = 10 reads byte 1 with mask 0x20.
                            std::uint8_t cov = 0;
                            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) cov = bm.buffer[y * bm.pitch + x];
                            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                                cov = (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                            px[0] = px[1] = px[2] = 255;
                            px[3] = cov;
                        }
                    }
                }
                if (h > 0) {
                    dirty_top_ = std::min(dirty_top_, ay);
                    dirty_bottom_ = std::max(dirty_bottom_, ay + h);
                }
                sprite.atlas_x = ax;
                sprite.atlas_y = ay;
                sprite.w = w;
                sprite.h = h;
                sprite.left = static_cast<float>(bg->left) * k;
                sprite.top = static_cast<float>(bg->top) * k;
                // Taken from the bitmap rather than the file, so a glyph of a colour font that
                // came out as plain coverage is not marked as coloured.
                sprite.color = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
                sprite.valid = true;
            }
            FT_Done_Glyph(g);
        }
    }
    // The slot is still right, as each path that wiped has returned. A glyph that failed to load
    // is stored too, with a default sprite, and is not tried again until the next wipe.
    Entry& e = table_[slot];
    e.key = key;
    e.sprite = sprite;
    ++used_;
    return e.sprite;
}

}  // namespace veldar
