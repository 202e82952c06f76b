// The frame's picture. The window is shown from a texture of its size that
// lasts from frame to frame; each frame's items are signed, compared with
// the last frame's in order, and only the rectangles where they differ are
// cleared and drawn again (every item over such a rectangle, clipped to it),
// so a pixel outside them shows what the same items drew before. A frame
// that changed nothing costs the copy to the window alone.
//   item_header, sign_frame   the signatures
//   add_damage, find_damage   the rectangles that changed
//   present_frame             drawing them, or the whole frame, and showing it

#include <algorithm>
#include <cmath>

#include "platform/render/RendererState.h"

namespace veldar::render {
namespace {

using Impl = Renderer::Impl;

// Where an item's rectangle `a` can draw, in window pixels (y down).
Rect2 clipped(const Impl::Item& it, const Rect2& a) {
    if (!it.clipped) return a;
    const float x0 = std::max(a.position.x, static_cast<float>(it.clip.x));
    const float y0 = std::max(a.position.y, static_cast<float>(it.clip.y));
    const float x1 = std::min(a.end().x, static_cast<float>(it.clip.x + it.clip.w));
    const float y1 = std::min(a.end().y, static_cast<float>(it.clip.y + it.clip.h));
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect2 drawn_area(const Impl::Item& it) { return clipped(it, it.area); }

// What decides how an item's quads draw, less the quads themselves.
std::uint64_t item_header(const Impl& m, const Impl::Item& it) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    h = mix_word(h, (static_cast<std::uint64_t>(it.texture) << 16) | (static_cast<std::uint64_t>(it.kind) << 8) |
                        static_cast<std::uint64_t>(it.blend));
    h = mix_word(h, m.birth_of(it.texture));
    if (it.clipped) h = mix_bytes(h, &it.clip, sizeof it.clip);
    if (it.texture == m.atlas_tex)
        h = mix_word(h, (static_cast<std::uint64_t>(GlyphAtlas::instance().generation()) << 32) |
                            static_cast<std::uint32_t>(m.atlas_height));
    if (it.kind == ITEM_EFFECT && it.effect) {
        const ShaderEffect& e = *it.effect;
        h = mix_word(h, reinterpret_cast<std::uintptr_t>(&e));
        h = mix_bytes(h, &it.effect_size, sizeof it.effect_size);
        h = mix_bytes(h, it.effect_uv, sizeof it.effect_uv);
        h = mix_word(h, it.effect_from_capture ? 1 : 0);
        if (const ShaderEffect::GpuState* g = e.gpu()) {
            h = mix_word(h, g->program);
            // A capture texture is drawn again under the same name.
            for (int s = 0; s < 2; ++s)
                if (g->tex[s] && it.texture == g->tex[s]) h = mix_word(h, g->signature[s]);
        }
        for (const ShaderEffect::Param& p : e.params()) {
            h = mix_bytes(h, p.name.data(), p.name.size());
            h = mix_bytes(h, p.v, sizeof p.v);
            h = mix_word(h, static_cast<std::uint64_t>(p.type));
        }
        if (e.moves_with_time()) h = mix_bytes(h, &m.time, sizeof m.time);
    }
    return h;
}

// Signs the frame's items and quads into m.record.
void sign_frame(Impl& m) {
    Impl::FrameRecord& r = m.record;
    r.clear();
    for (std::size_t i = 0; i < m.item_count; ++i) {
        const Impl::Item& it = m.items[i];
        const std::uint64_t header = item_header(m, it);
        std::uint64_t sig = header;
        r.first_quad.push_back(static_cast<std::uint32_t>(r.quads.size()));
        for (int q = 0; q < it.quads(); ++q) {
            const std::uint64_t qs = mix_bytes(0x9E3779B97F4A7C15ull, &it.vertices[static_cast<std::size_t>(q) * 4], 4 * sizeof(Vertex));
            r.quads.push_back(qs);
            r.quad_bounds.push_back(it.bounds[static_cast<std::size_t>(q)]);
            sig = mix_word(sig, qs);
        }
        r.items.push_back(sig);
        r.headers.push_back(header);
        r.areas.push_back(drawn_area(it));
    }
    r.first_quad.push_back(static_cast<std::uint32_t>(r.quads.size()));
}

bool touch(const Impl::Clip& a, const Impl::Clip& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

Impl::Clip joined(const Impl::Clip& a, const Impl::Clip& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Adds a rectangle to the frame's damage, whole pixels and one more around
// (a quad's edge colours the pixel it crosses), joined with those it touches.
void add_damage(Impl& m, const Rect2& r) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(r.position.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(r.position.y)) - 1);
    const int x1 = std::min(m.frame_w, static_cast<int>(std::ceil(r.end().x)) + 1);
    const int y1 = std::min(m.frame_h, static_cast<int>(std::ceil(r.end().y)) + 1);
    if (x1 <= x0 || y1 <= y0) return;
    Impl::Clip c{x0, y0, x1 - x0, y1 - y0};
    for (int i = 0; i < m.damage_count;) {
        if (touch(m.damage[i], c)) {
            c = joined(c, m.damage[i]);
            m.damage[i] = m.damage[--m.damage_count];
            i = 0;
        } else {
            ++i;
        }
    }
    if (m.damage_count == Impl::MAX_DAMAGE) {
        for (int i = 0; i < m.damage_count; ++i) c = joined(c, m.damage[i]);
        m.damage_count = 0;
    }
    m.damage[m.damage_count++] = c;
}

void make_frame_target(Impl& m) {
    if (m.frame_tex && m.frame_tex_w == m.frame_w && m.frame_tex_h == m.frame_h) return;
    if (!m.frame_tex) glGenTextures(1, &m.frame_tex);
    glBindTexture(GL_TEXTURE_2D, m.frame_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m.frame_w, m.frame_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (!m.frame_fbo) glGenFramebuffers(1, &m.frame_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.frame_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.frame_tex, 0);
    m.frame_tex_w = m.frame_w;
    m.frame_tex_h = m.frame_h;
    m.frame_valid = false;
    m.records_valid = false;
}

}  // namespace

void release_frame_target(Impl& m) {
    if (m.frame_fbo) glDeleteFramebuffers(1, &m.frame_fbo);
    if (m.frame_tex) glDeleteTextures(1, &m.frame_tex);
    m.frame_fbo = m.frame_tex = 0;
    m.frame_tex_w = m.frame_tex_h = 0;
    m.frame_valid = false;
    m.records_valid = false;
}

namespace {

// The frame's damage against the last frame's record, into m.damage; true
// when most of the window changed.
bool find_damage(Impl& m) {
    const std::size_t n = m.item_count, last = m.last_record.items.size();
    const Impl::FrameRecord &now = m.record, &was = m.last_record;
    m.damage_count = 0;
    for (std::size_t i = 0; i < std::max(n, last); ++i) {
        if (i < n && i < last && now.items[i] == was.items[i]) continue;
        const bool quad_by_quad = i < n && i < last && now.headers[i] == was.headers[i] && m.items[i].kind != ITEM_EFFECT;
        if (!quad_by_quad) {
            if (i < n) add_damage(m, now.areas[i]);
            if (i < last) add_damage(m, was.areas[i]);
            continue;
        }
        // The same kind of batch: only its quads that differ, clipped as it is.
        const Impl::Item& it = m.items[i];
        const std::uint32_t a0 = now.first_quad[i], a1 = now.first_quad[i + 1];
        const std::uint32_t b0 = was.first_quad[i], b1 = was.first_quad[i + 1];
        for (std::uint32_t q = 0; q < std::max(a1 - a0, b1 - b0); ++q) {
            if (a0 + q < a1 && b0 + q < b1 && now.quads[a0 + q] == was.quads[b0 + q]) continue;
            if (a0 + q < a1) add_damage(m, clipped(it, now.quad_bounds[a0 + q]));
            if (b0 + q < b1) add_damage(m, clipped(it, was.quad_bounds[b0 + q]));
        }
    }
    long damaged = 0;
    for (int i = 0; i < m.damage_count; ++i) damaged += static_cast<long>(m.damage[i].w) * m.damage[i].h;
    // Past most of the window, one pass over it beats several.
    return damaged * 10 > static_cast<long>(m.frame_w) * m.frame_h * 7;
}

void draw_whole(Impl& m, RenderStats& stats, GLuint target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, m.frame_w, m.frame_h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(m.clear_color.r, m.clear_color.g, m.clear_color.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_items(m, stats, 0, false);
    stats.repainted_pixels += static_cast<long>(m.frame_w) * m.frame_h;
}

void show_picture(const Impl& m) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m.frame_w, m.frame_h, 0, 0, m.frame_w, m.frame_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

// A frame where most of the window changes (the stadium under a floodlit
// flicker) is drawn straight into the window, as if nothing were kept, and
// the picture goes stale; the first quieter frame draws it whole again, and
// the frames after only what they change.
void present_frame(Impl& m, RenderStats& stats) {
    const int w = m.frame_w, h = m.frame_h;
    if (w <= 0 || h <= 0) return;
    make_frame_target(m);
    if (m.presented) {
        // A second flush in one frame (a read-back before the frame's end):
        // its items go over the first's, and the next frame is drawn whole.
        glBindFramebuffer(GL_FRAMEBUFFER, m.drawn_direct ? 0 : m.frame_fbo);
        glViewport(0, 0, w, h);
        draw_items(m, stats, 0, false);
        stats.repainted_pixels += static_cast<long>(w) * h;
        if (!m.drawn_direct) show_picture(m);
        m.records_valid = false;
    } else {
        sign_frame(m);
        const Color &cc = m.clear_color, &lc = m.last_clear_color;
        const bool all_new = !m.records_valid || cc.r != lc.r || cc.g != lc.g || cc.b != lc.b;
        const bool most = all_new || find_damage(m);
        m.drawn_direct = most;
        if (most) {
            draw_whole(m, stats, 0);
            m.frame_valid = false;
        } else if (!m.frame_valid) {
            draw_whole(m, stats, m.frame_fbo);
            show_picture(m);
            m.frame_valid = true;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, m.frame_fbo);
            glViewport(0, 0, w, h);
            glClearColor(cc.r, cc.g, cc.b, 1);
            for (int i = 0; i < m.damage_count; ++i) {
                const Impl::Clip& d = m.damage[i];
                m.limited = true;
                m.limit = d;
                glEnable(GL_SCISSOR_TEST);
                glScissor(d.x, h - d.y - d.h, d.w, d.h);
                glClear(GL_COLOR_BUFFER_BIT);
                draw_items(m, stats, 0, false);
                stats.repainted_pixels += static_cast<long>(d.w) * d.h;
            }
            m.limited = false;
            show_picture(m);
        }
        std::swap(m.record, m.last_record);
        m.last_clear_color = cc;
        m.records_valid = true;
    }
    m.presented = true;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace veldar::render
