// The glyph atlas: filled and outlined glyphs, and small icon rasters,
// packed into one RGBA texture that grows taller as it fills.

#include <algorithm>
#include <cmath>

#include "platform/ResourceFS.h"
#include "platform/text/FontFiles.h"

namespace veldar {

using namespace text;

namespace {
// The glyph table starts small and doubles as it fills; past 70 % of the
// largest size the atlas is wiped instead.
constexpr std::size_t FIRST_TABLE_SIZE = 1024;
constexpr std::size_t MAX_TABLE_SIZE = 16384;
constexpr bool too_full(std::size_t used, std::size_t size) { return used > size * 7 / 10; }
}

// Lifetime: glyphs and small icon rasters stay until the atlas is full or
// the assets change; either wipes it (bumping the generation), and what is
// drawn next is rasterised again from the faces and images then in use.
GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { atlas.wipe(); });
    return atlas;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<std::size_t>(WIDTH) * FIRST_HEIGHT * 4, 0), table_(FIRST_TABLE_SIZE) {
    skyline_.reserve(WIDTH);  // at most a segment a column: placing never allocates
    reset_skyline();
    // A white pixel at (0, 0) serves untextured quads drawn with the atlas bound.
    for (int i = 0; i < 4; ++i) pixels_[static_cast<std::size_t>(i)] = 255;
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

void GlyphAtlas::wipe() {
    std::fill(table_.begin(), table_.end(), Entry{});
    used_ = 0;
    reset_skyline();
    ++generation_;
    dirty_top_ = 0;
    dirty_bottom_ = height_;
    if (holds_pixels()) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        for (int i = 0; i < 4; ++i) pixels_[static_cast<std::size_t>(i)] = 255;
        return;
    }
    // The texture is cleared, then the white pixel goes in again.
    staged_.clear();
    staging_.clear();
    wants_clear_ = true;
    std::size_t stride = 0;
    std::uint8_t* white = begin_sprite(0, 0, 1, 1, stride);
    for (int i = 0; i < 4; ++i) white[i] = 255;
}

void GlyphAtlas::drop_pixels() {
    if (height_ < MAX_HEIGHT) return;  // it may still grow, which uploads it whole
    std::vector<std::uint8_t>().swap(pixels_);
}

std::uint8_t* GlyphAtlas::begin_sprite(int x, int y, int w, int h, std::size_t& stride) {
    if (holds_pixels()) {
        stride = static_cast<std::size_t>(WIDTH) * 4;
        dirty_top_ = std::min(dirty_top_, y);
        dirty_bottom_ = std::max(dirty_bottom_, y + h);
        return &pixels_[(static_cast<std::size_t>(y) * WIDTH + x) * 4];
    }
    stride = static_cast<std::size_t>(w) * 4;
    staged_.push_back({x, y, w, h, staging_.size()});
    staging_.resize(staging_.size() + stride * static_cast<std::size_t>(h), 0);
    return staging_.data() + staged_.back().offset;
}

// Skyline packing: the atlas keeps the outline of its filled area as
// segments of (x, top, width) across its width, and a sprite goes where its
// bottom lands lowest, leaving no tall empty rows beside short glyphs. The
// rows 0 and 1 hold the white pixel; each sprite keeps a 1-pixel gap.
void GlyphAtlas::reset_skyline() {
    skyline_.clear();
    skyline_.push_back({1, 2, WIDTH - 1});
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
    const int pw = w + 1, ph = h + 1;
    if (pw + 1 > WIDTH || ph + 2 > MAX_HEIGHT) return false;
    std::size_t best = skyline_.size();
    int best_y = 0, best_bottom = MAX_HEIGHT + 1, best_w = WIDTH + 1;
    for (std::size_t i = 0; i < skyline_.size(); ++i) {
        const int sx = skyline_[i].x;
        if (sx + pw > WIDTH) break;
        // The sprite's top is the highest skyline it spans.
        int top = 0, left = pw;
        for (std::size_t j = i; left > 0; ++j) {
            top = std::max(top, skyline_[j].y);
            left -= skyline_[j].w;
        }
        const int bottom = top + ph;
        if (bottom > MAX_HEIGHT) continue;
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
        if (skyline_[j].y == skyline_[j + 1].y) {
            skyline_[j].w += skyline_[j + 1].w;
            skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        } else {
            ++j;
        }
    }
    return true;
}

bool GlyphAtlas::add_image(int w, int h, const std::uint8_t* rgba, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > MAX_IMAGE || h > MAX_IMAGE) return false;
    if (!place(w, h, x, y)) {
        wipe();
        if (!place(w, h, x, y)) return false;
    }
    std::size_t stride = 0;
    std::uint8_t* to = begin_sprite(x, y, w, h, stride);
    for (int row = 0; row < h; ++row)
        std::copy_n(rgba + static_cast<std::size_t>(row) * w * 4, static_cast<std::size_t>(w) * 4, to + row * stride);
    return true;
}

// The key's entry, or the empty slot where it would go.
std::size_t GlyphAtlas::find_slot(const Key& key) const {
    std::size_t slot = KeyHash()(key) % table_.size();
    while (table_[slot].key.face != nullptr && !(table_[slot].key == key)) slot = (slot + 1) % table_.size();
    return slot;
}

void GlyphAtlas::grow_table() {
    std::vector<Entry> old(table_.size() * 2);
    old.swap(table_);
    for (const Entry& e : old)
        if (e.key.face != nullptr) table_[find_slot(e.key)] = e;
}

const GlyphSprite& GlyphAtlas::get(FaceInstance* face, std::uint32_t glyph, float device_size, float outline_px) {
    if (!face) return invalid_;
    const Key key{face, glyph, quantize(device_size), quantize(outline_px)};
    std::size_t slot = find_slot(key);
    if (table_[slot].key == key) return table_[slot].sprite;
    if (too_full(used_, MAX_TABLE_SIZE)) {
        wipe();
        return get(face, glyph, device_size, outline_px);
    }
    if (too_full(used_ + 1, table_.size()) && table_.size() < MAX_TABLE_SIZE) {
        grow_table();
        slot = find_slot(key);
    }

    GlyphSprite sprite;
    FT_Face f = face->face;
    const bool color = face->file->is_color;
    const FT_Int32 flags = color ? (FT_LOAD_COLOR | FT_LOAD_DEFAULT) : (FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(f, glyph, flags) == 0) {
        FT_Glyph g = nullptr;
        if (FT_Get_Glyph(f->glyph, &g) == 0) {
            if (outline_px > 0 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Stroker stroker = nullptr;
                if (FT_Stroker_New(ft_library(), &stroker) == 0) {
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
                if (w > 0 && h > 0 && !place(w, h, ax, ay)) {
                    FT_Done_Glyph(g);
                    wipe();
                    return get(face, glyph, device_size, outline_px);
                }
                std::size_t stride = 0;
                std::uint8_t* rows = w > 0 && h > 0 ? begin_sprite(ax, ay, w, h, stride) : nullptr;
                for (int y = 0; y < h; ++y) {
                    std::uint8_t* row = rows + y * stride;
                    for (int x = 0; x < w; ++x) {
                        std::uint8_t* px = row + x * 4;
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
                            if (cnt == 0) cnt = 1;
                            const float a = acc[3] / cnt;
                            px[3] = static_cast<std::uint8_t>(a);
                            for (int c = 0; c < 3; ++c)
                                px[c] = a > 0 ? static_cast<std::uint8_t>(std::min(255.0f, acc[c] / cnt * 255.0f / a)) : 0;
                        } else {
                            std::uint8_t cov = 0;
                            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) cov = bm.buffer[y * bm.pitch + x];
                            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                                cov = (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                            px[0] = px[1] = px[2] = 255;
                            px[3] = cov;
                        }
                    }
                }
                sprite.atlas_x = ax;
                sprite.atlas_y = ay;
                sprite.w = w;
                sprite.h = h;
                sprite.left = static_cast<float>(bg->left) * k;
                sprite.top = static_cast<float>(bg->top) * k;
                sprite.color = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
                sprite.valid = true;
            }
            FT_Done_Glyph(g);
        }
    }
    Entry& e = table_[slot];
    e.key = key;
    e.sprite = sprite;
    ++used_;
    return e.sprite;
}

}  // namespace veldar