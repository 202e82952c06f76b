// Pictures on the GPU: raster images at the size they are drawn (with their
// mipmaps averaged here), SVGs rasterised at the sizes they are drawn at,
// small ones into the glyph atlas.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/RendererState.h"

namespace veldar {

using namespace render;

namespace {

struct TextureRegion {
    GLuint texture = 0;
    Rect2 uv{0, 0, 1, 1};
};

bool texture_storage_available() {
#ifdef __EMSCRIPTEN__
    return true;  // core in WebGL 2
#else
    static const bool available = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    return available;
#endif
}

// Halves w×h RGBA pixels by averaging each 2×2 block (an odd last row or
// column folds into its neighbour), as the GPU's own mipmaps would.
void halve(const std::uint8_t* src, int w, int h, std::vector<std::uint8_t>& out) {
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    const int dx = w > 1 ? 4 : 0;  // a side of 1 pixel averages with itself
    const std::size_t dy = h > 1 ? static_cast<std::size_t>(w) * 4 : 0;
    out.resize(static_cast<std::size_t>(hw) * hh * 4);
    for (int y = 0; y < hh; ++y) {
        const std::uint8_t* r0 = src + static_cast<std::size_t>(h > 1 ? 2 * y : y) * w * 4;
        const std::uint8_t* r1 = r0 + dy;
        std::uint8_t* d = &out[static_cast<std::size_t>(y) * hw * 4];
        int x = 0;
        if (w > 1) {
            // Two pixels of each row at a time, their bytes spread into
            // 16-bit lanes (red and blue, green and alpha), so one addition
            // sums a channel of both rows at once; the same sums and
            // rounding as the loop below, which stays for a 1-pixel column.
            constexpr std::uint64_t LOW = 0x00FF00FF00FF00FFull;
            for (; x < hw; ++x) {
                std::uint64_t a, b;
                std::memcpy(&a, r0 + x * 8, 8);
                std::memcpy(&b, r1 + x * 8, 8);
                const std::uint64_t even = (a & LOW) + (b & LOW), odd = ((a >> 8) & LOW) + ((b >> 8) & LOW);
                // Left pixel's lanes plus the right one's, rounded, over four.
                const std::uint64_t rb = (((even & 0xFFFFFFFFu) + (even >> 32) + 0x00020002u) >> 2) & 0x00FF00FFu;
                const std::uint64_t ga = (((odd & 0xFFFFFFFFu) + (odd >> 32) + 0x00020002u) >> 2) & 0x00FF00FFu;
                const std::uint32_t px = static_cast<std::uint32_t>(rb | (ga << 8));
                std::memcpy(d + x * 4, &px, 4);
            }
        }
        for (; x < hw; ++x)
            for (int c = 0; c < 4; ++c) {
                const int i = x * 4 + c;
                d[x * 4 + c] = static_cast<std::uint8_t>((r0[i] + r0[i + dx] + r1[i] + r1[i + dx] + 2) / 4);
            }
    }
}

// `want_w`×`want_h`: the device pixels the whole picture covers at its laid-out size.
TextureRegion raster_texture(Renderer::Impl& m, RenderStats& stats, Image& img, int want_w, int want_h) {
    const int natural_w = static_cast<int>(img.size().x), natural_h = static_cast<int>(img.size().y);
    if (img.gl_texture && (want_w > img.gl_width || want_h > img.gl_height) &&
        (img.gl_width < natural_w || img.gl_height < natural_h) && img.reload_pixels(want_w, want_h)) {
        // Drawn larger than the reduced copy (a larger window): from the file again.
        Image::orphaned_textures().push_back(img.gl_texture);
        img.gl_texture = 0;
    }
    if (!img.gl_texture && img.halved_for_size() && (img.pixels_width() < want_w || img.pixels_height() < want_h))
        img.reload_for_size(want_w, want_h);  // halved at decode for a smaller drawing than this one
    if (!img.gl_texture && img.pixels()) {
        const std::uint8_t* src = img.pixels();
        int w = img.pixels_width(), h = img.pixels_height();
        std::vector<std::uint8_t>* from = nullptr;  // the scratch holding src, if any
        if (img.can_reload() && static_cast<long>(natural_w) * natural_h > Image::LARGE_PIXELS) {
            while (w >= 2 * std::max(1, want_w) && h >= 2 * std::max(1, want_h)) {
                std::vector<std::uint8_t>& to = from == &m.halves[0] ? m.halves[1] : m.halves[0];
                halve(src, w, h, to);
                from = &to;
                src = to.data();
                w /= 2;
                h /= 2;
            }
        }
        GLuint t = 0;
        glGenTextures(1, &t);
        m.born(t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage for every level at once: levels given one by one make a
        // software driver allocate the first alone, then all of them again.
        const bool storage = texture_storage_available();
        if (storage) {
            int levels = 1;
            for (int side = std::max(w, h); side > 1; side /= 2) ++levels;
            glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, w, h);
        }
        auto upload = [storage](int level, int lw, int lh, const std::uint8_t* px) {
            if (storage) glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, lw, lh, GL_RGBA, GL_UNSIGNED_BYTE, px);
            else glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        };
        upload(0, w, h, src);
        // The smaller levels are averaged here: a software driver makes its
        // mipmaps by drawing, which waits for every draw queued before it.
        int level = 0, lw = w, lh = h;
        const std::uint8_t* level_px = src;
        std::vector<std::uint8_t>* last = from;
        while (lw > 1 || lh > 1) {
            std::vector<std::uint8_t>& next = last == &m.halves[0] ? m.halves[1] : m.halves[0];
            halve(level_px, lw, lh, next);
            lw = std::max(1, lw / 2);
            lh = std::max(1, lh / 2);
            level_px = next.data();
            last = &next;
            upload(++level, lw, lh, level_px);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        img.gl_texture = t;
        img.gl_width = w;
        img.gl_height = h;
        m.mip_pictures[t] = {w, h};
        img.release_pixels();
        for (auto& half : m.halves) {
            half.clear();
            half.shrink_to_fit();
        }
        ++stats.texture_uploads;
    }
    return {img.gl_texture, {0, 0, 1, 1}};
}

// Raster sizes for SVGs drawn at changing sizes: steps of an eighth of an
// octave (about 9 %), rounded up, so an animation makes a few rasters.
int size_step_up(int px) {
    const float step = std::exp2(std::ceil(std::log2(static_cast<float>(std::max(px, 1))) * 8.0f) / 8.0f);
    return std::min(4096, static_cast<int>(std::ceil(step)));
}

TextureRegion vector_texture(Renderer::Impl& m, RenderStats& stats, Image& img, int want_w, int want_h) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    want_w = std::clamp(want_w, 1, 4096);
    want_h = std::clamp(want_h, 1, 4096);
    auto live = [&](const Image::Raster& r) {
        return r.w > 0 && (r.texture || (r.atlas_x >= 0 && r.atlas_generation == atlas.generation()));
    };
    auto region = [&](Image::Raster& r) -> TextureRegion {
        r.last_used = ++img.raster_clock;
        if (r.texture) return {r.texture, {0, 0, 1, 1}};
        return {m.atlas_tex, {static_cast<float>(r.atlas_x), static_cast<float>(r.atlas_y), static_cast<float>(r.w),
                              static_cast<float>(r.h)}};
    };
    // The exact size, else one up to a step larger (drawn slightly reduced).
    Image::Raster* near = nullptr;
    for (Image::Raster& r : img.rasters) {
        if (!live(r)) continue;
        if (r.w == want_w && r.h == want_h) return region(r);
        const float ratio = static_cast<float>(want_w) / static_cast<float>(r.w);
        if (ratio <= 1.0f && ratio >= 0.9f && (!near || r.w < near->w)) near = &r;
    }
    if (near) return region(*near);

    // A first raster is exact (crisp at rest); later sizes go by steps.
    bool any = false;
    for (const Image::Raster& r : img.rasters) any = any || live(r);
    int w = want_w, h = want_h;
    if (any) {
        w = size_step_up(want_w);
        h = std::max(1, static_cast<int>(std::lround(static_cast<float>(want_h) * static_cast<float>(w) / static_cast<float>(want_w))));
    }
    static std::vector<std::uint8_t> pixels;
    if (!img.rasterize(w, h, pixels)) return {};
    ++stats.texture_uploads;

    // The slot: a dead one, else the least recently used.
    Image::Raster* slot = &img.rasters[0];
    for (Image::Raster& r : img.rasters) {
        if (!live(r)) {
            slot = &r;
            break;
        }
        if (r.last_used < slot->last_used) slot = &r;
    }
    if (slot->texture) Image::orphaned_textures().push_back(slot->texture);  // a queued draw may still read it
    *slot = {};
    slot->w = w;
    slot->h = h;
    int ax = 0, ay = 0;
    if (atlas.add_image(w, h, pixels.data(), ax, ay)) {
        slot->atlas_x = ax;
        slot->atlas_y = ay;
        slot->atlas_generation = atlas.generation();
        return region(*slot);
    }
    glGenTextures(1, &slot->texture);
    m.born(slot->texture);
    glBindTexture(GL_TEXTURE_2D, slot->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return region(*slot);
}

}  // namespace

void Renderer::draw_image(Image& image, Rect2 dest, Rect2 uv, Color tint) {
    Impl& m = *impl_;
    const Color c = tint * modulate_;
    if (c.a <= 0 || dest.size.x <= 0 || dest.size.y <= 0) return;
    const Transform2D dx = device_xf(m, transform_, scale_);
    const float s = dx.uniform_scale();
    const int want_w = static_cast<int>(std::ceil(dest.size.x / std::max(uv.size.x, 1e-3f) * s));
    const int want_h = static_cast<int>(std::ceil(dest.size.y / std::max(uv.size.y, 1e-3f) * s));
    // A picture's GPU copy follows the size it is laid out at on this display,
    // not the scale it passes through while animating.
    const int layout_w = static_cast<int>(std::ceil(dest.size.x / std::max(uv.size.x, 1e-3f) * scale_));
    const int layout_h = static_cast<int>(std::ceil(dest.size.y / std::max(uv.size.y, 1e-3f) * scale_));
    const TextureRegion t = image.is_vector() ? vector_texture(m, stats_, image, want_w, want_h) : raster_texture(m, stats_, image, layout_w, layout_h);
    if (!t.texture) return;
    const Rect2 sub{t.uv.position + uv.position * t.uv.size, uv.size * t.uv.size};
    emit_textured(m, dx, dest, sub, t.texture, c);
}

}  // namespace veldar
