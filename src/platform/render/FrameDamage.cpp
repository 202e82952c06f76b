// The frame's picture. The window is shown from a texture of its size that
// lasts from frame to frame; each frame's items are signed, compared with
// the last frame's in order, and only the rectangles where they differ are
// cleared and drawn again (every item over such a rectangle, clipped to it),
// so a pixel outside them shows what the same items drew before. A frame
// that changed nothing costs the copy to the window alone. Over a backdrop
// that covers the window, the items above it are kept in a layer of their
// own, so the backdrop can change without them being drawn again.
//   item_header, sign_frame          the signatures
//   add_damage, find_damage          the rectangles that changed
//   backdrop_items, update_backdrop  the backdrop and its picture
//   copy_picture, show_in_window     a picture of ours copied, or shown in the window
//   copy_backdrop, lay_picture       the layers' pictures laid over the frame
//   present_single, present_layered  drawing what changed, or the whole frame
//   present_frame                    choosing how, and showing it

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
        h = mix_bytes(h, it.effect_tint, sizeof it.effect_tint);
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
        if (e.moves_with_time()) {
            const double shown = e.shown_time(m.time);
            h = mix_bytes(h, &shown, sizeof shown);
        }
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
long area_of(const Impl::Clip& c) { return static_cast<long>(c.w) * c.h; }

// Puts `c` into the damage joined with every rectangle it touches (and with
// those its join then touches). Needs room for one more.
void put(Impl::Damage& d, Impl::Clip c) {
    for (int i = 0; i < d.count;) {
        if (touch(d.rects[i], c)) {
            c = joined(c, d.rects[i]);
            d.rects[i] = d.rects[--d.count];
            i = 0;
        } else {
            ++i;
        }
    }
    d.rects[d.count++] = c;
}

// Adds a rectangle to a frame's damage, whole pixels and one more around
// (a quad's edge colours the pixel it crosses). Past the most rectangles a
// frame draws, the two whose join covers the least more are joined: sparks
// all over the window stay small rectangles, not one around them all.
void add_damage(const Impl& m, Impl::Damage& d, const Rect2& r) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(r.position.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(r.position.y)) - 1);
    const int x1 = std::min(m.frame_w, static_cast<int>(std::ceil(r.end().x)) + 1);
    const int y1 = std::min(m.frame_h, static_cast<int>(std::ceil(r.end().y)) + 1);
    if (x1 <= x0 || y1 <= y0) return;
    put(d, {x0, y0, x1 - x0, y1 - y0});
    while (d.count > Impl::MAX_DAMAGE) {
        int a = 0, b = 1;
        long least = -1;
        for (int i = 0; i < d.count; ++i)
            for (int j = i + 1; j < d.count; ++j) {
                const long more = area_of(joined(d.rects[i], d.rects[j])) - area_of(d.rects[i]) - area_of(d.rects[j]);
                if (least < 0 || more < least) least = more, a = i, b = j;
            }
        const Impl::Clip both = joined(d.rects[a], d.rects[b]);
        d.rects[b] = d.rects[--d.count];
        d.rects[a] = d.rects[--d.count];
        put(d, both);
    }
}

// A window-sized texture with its framebuffer; true when it was made anew.
// On the desktop its texels are kept in the window's own order (blue first):
// a software rasteriser then copies or blends it into the window, or one of
// these pictures into another, on its fast path for plain pictures.
bool make_target(GLuint& fbo, GLuint& tex, int& tw, int& th, int w, int h) {
    if (tex && tw == w && th == h) return false;
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
#ifdef __EMSCRIPTEN__
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    // The unsized format lets the driver keep the order the texels come in.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    tw = w;
    th = h;
    return true;
}

void release_target(GLuint& fbo, GLuint& tex, int& tw, int& th) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    fbo = tex = 0;
    tw = th = 0;
}

void make_frame_target(Impl& m) {
    if (!make_target(m.frame_fbo, m.frame_tex, m.frame_tex_w, m.frame_tex_h, m.frame_w, m.frame_h)) return;
    m.frame_valid = false;
    m.records_valid = false;
}

void release_layers(Impl& m) {
    release_target(m.overlay_fbo, m.overlay_tex, m.overlay_w, m.overlay_h);
    release_target(m.backdrop_fbo, m.backdrop_tex, m.backdrop_w, m.backdrop_h);
    m.overlay_valid = m.backdrop_valid = false;
}

}  // namespace

void release_frame_target(Impl& m) {
    release_target(m.frame_fbo, m.frame_tex, m.frame_tex_w, m.frame_tex_h);
    release_layers(m);
    m.frame_valid = false;
    m.records_valid = false;
}

namespace {

// How many of the frame's first items make its backdrop: up to the first
// one that covers the whole window, among the first two; 0 for none.
std::size_t backdrop_items(const Impl& m) {
    const float w = static_cast<float>(m.frame_w), h = static_cast<float>(m.frame_h);
    for (std::size_t i = 0; i < std::min<std::size_t>(2, m.item_count); ++i) {
        const Rect2 a = drawn_area(m.items[i]);
        if (a.position.x <= 0.5f && a.position.y <= 0.5f && a.end().x >= w - 0.5f && a.end().y >= h - 0.5f) return i + 1;
    }
    return 0;
}

// The damage of items [from, to) against the last frame's record, into `d`.
void find_damage(Impl& m, std::size_t from, std::size_t to, std::size_t was_to, Impl::Damage& d) {
    const Impl::FrameRecord &now = m.record, &was = m.last_record;
    d.count = 0;
    for (std::size_t i = from; i < std::max(to, was_to); ++i) {
        if (i < to && i < was_to && now.items[i] == was.items[i]) continue;
        const bool quad_by_quad = i < to && i < was_to && now.headers[i] == was.headers[i] && m.items[i].kind != ITEM_EFFECT;
        if (!quad_by_quad) {
            if (i < to) add_damage(m, d, now.areas[i]);
            if (i < was_to) add_damage(m, d, was.areas[i]);
            continue;
        }
        // The same kind of batch: only its quads that differ, clipped as it is.
        const Impl::Item& it = m.items[i];
        const std::uint32_t a0 = now.first_quad[i], a1 = now.first_quad[i + 1];
        const std::uint32_t b0 = was.first_quad[i], b1 = was.first_quad[i + 1];
        for (std::uint32_t q = 0; q < std::max(a1 - a0, b1 - b0); ++q) {
            if (a0 + q < a1 && b0 + q < b1 && now.quads[a0 + q] == was.quads[b0 + q]) continue;
            if (a0 + q < a1) add_damage(m, d, clipped(it, now.quad_bounds[a0 + q]));
            if (b0 + q < b1) add_damage(m, d, clipped(it, was.quad_bounds[b0 + q]));
        }
    }
}

// Past most of the window, one pass over it beats several.
bool most_of_window(const Impl& m, const Impl::Damage& d) {
    return d.area() * 10 > static_cast<long>(m.frame_w) * m.frame_h * 7;
}

void clear_to(const Color& c, float alpha) {
    glClearColor(c.r, c.g, c.b, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

void bind_target(const Impl& m, GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, m.frame_w, m.frame_h);
}


// Draws items [from, to) again inside each rectangle of `d`, over `clear`
// (alpha `alpha`); `then` runs inside each rectangle after them.
template <typename Then>
void redraw(Impl& m, RenderStats& stats, const Impl::Damage& d, std::size_t from, std::size_t to, const Color& clear,
            float alpha, Then then) {
    for (int i = 0; i < d.count; ++i) {
        const Impl::Clip& r = d.rects[i];
        m.limited = true;
        m.limit = r;
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, m.frame_h - r.y - r.h, r.w, r.h);
        clear_to(clear, alpha);
        draw_items(m, stats, from, to, false);
        then(r);
    }
    m.limited = false;
    glDisable(GL_SCISSOR_TEST);
}

// A window-sized picture copied from one framebuffer to another as it is,
// inside a rectangle or over all of it; `to` stays bound.
void copy_picture(Impl& m, RenderStats& stats, GLuint from, GLuint to, const Impl::Clip* inside) {
    const Impl::Clip all{0, 0, m.frame_w, m.frame_h};
    const Impl::Clip& r = inside ? *inside : all;
    const int y = m.frame_h - r.y - r.h;
    glDisable(GL_SCISSOR_TEST);  // which a copy would obey
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(r.x, y, r.x + r.w, y + r.h, r.x, y, r.x + r.w, y + r.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
    ++stats.picture_copies;
}

// A window-sized picture of ours drawn pixel for pixel over the bound
// target, inside a rectangle or over all of it, replacing what is there or
// laid over it as premultiplied colour.
void draw_picture(Impl& m, RenderStats& stats, GLuint program, GLuint texture, const Impl::Clip* inside, bool over) {
    if (inside) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(inside->x, m.frame_h - inside->y - inside->h, inside->w, inside->h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (over) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glBindVertexArray(m.present_quad.vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_SCISSOR_TEST);
    ++stats.draw_calls;
    ++stats.quads;
    stats.shaded_pixels += inside ? static_cast<double>(inside->w) * inside->h : static_cast<double>(m.frame_w) * m.frame_h;
}

// A picture of ours shown in the window as it is, inside a rectangle or over
// all of it: drawn pixel for pixel, which a software rasteriser does faster
// than its copy between the picture's format and the window's (the copy
// stays for a context where the drawing program did not link).
void show_in_window(Impl& m, RenderStats& stats, GLuint texture, GLuint fbo, const Impl::Clip* inside) {
    const GLuint program = present_program(m);
    if (!program) {
        copy_picture(m, stats, fbo, 0, inside);
        return;
    }
    bind_target(m, 0);
    draw_picture(m, stats, program, texture, inside, false);
}

// The backdrop's picture copied into the target, inside a rectangle or over
// all of it. Between two pictures of ours (one size, one format) a copy is a
// block copy for a software rasteriser, several times cheaper than drawing.
void copy_backdrop(Impl& m, RenderStats& stats, GLuint target, const Impl::Clip* inside) {
    if (target == 0) show_in_window(m, stats, m.backdrop_tex, m.backdrop_fbo, inside);
    else copy_picture(m, stats, m.backdrop_fbo, target, inside);
}

// A window-sized picture of ours blended over the target as premultiplied
// colour, inside a rectangle or over all of it.
void lay_picture(Impl& m, RenderStats& stats, GLuint texture, const Impl::Clip* inside) {
    // Linked when the frame's backdrop was chosen: without it there are no layers.
    draw_picture(m, stats, m.present, texture, inside, true);
}

std::uint64_t backdrop_signature(const Impl& m) {
    std::uint64_t sig = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < m.backdrop_items; ++i) sig = mix_word(sig, m.record.items[i]);
    return mix_bytes(sig, &m.clear_color, sizeof m.clear_color);
}

// The backdrop's items drawn into their own picture when they differ from
// what it holds: a still stadium costs a copy, not its shader.
void update_backdrop(Impl& m, RenderStats& stats) {
    const std::size_t k = m.backdrop_items;
    const std::uint64_t sig = backdrop_signature(m);
    if (make_target(m.backdrop_fbo, m.backdrop_tex, m.backdrop_w, m.backdrop_h, m.frame_w, m.frame_h))
        m.backdrop_valid = false;
    if (m.backdrop_valid && sig == m.backdrop_signature) return;
    bind_target(m, m.backdrop_fbo);
    glDisable(GL_SCISSOR_TEST);
    clear_to(m.clear_color, 1);
    draw_items(m, stats, 0, k, false);
    m.backdrop_signature = sig;
    m.backdrop_valid = true;
}

void show_picture(Impl& m, RenderStats& stats) { show_in_window(m, stats, m.frame_tex, m.frame_fbo, nullptr); }

void draw_whole(Impl& m, RenderStats& stats, GLuint target) {
    const std::size_t k = m.backdrop_items;
    if (k > 0) update_backdrop(m, stats);
    bind_target(m, target);
    glDisable(GL_SCISSOR_TEST);
    if (k > 0) {
        copy_backdrop(m, stats, target, nullptr);
        // A software rasteriser starts on the backdrop's window-sized pass
        // now, while the items above are still being handed to it.
        glFlush();
    } else {
        clear_to(m.clear_color, 1);
    }
    draw_items(m, stats, k, m.item_count, false);
    stats.repainted_pixels += static_cast<long>(m.frame_w) * m.frame_h;
}

// A frame of one layer: the damage drawn again into the lasting picture.
void present_single(Impl& m, RenderStats& stats) {
    find_damage(m, 0, m.item_count, m.last_record.items.size(), m.damage);
    if (most_of_window(m, m.damage)) {
        m.drawn_direct = true;
        draw_whole(m, stats, 0);
        m.frame_valid = false;
        return;
    }
    if (!m.frame_valid) {
        draw_whole(m, stats, m.frame_fbo);
        show_picture(m, stats);
        m.frame_valid = true;
        return;
    }
    bind_target(m, m.frame_fbo);
    redraw(m, stats, m.damage, 0, m.item_count, m.clear_color, 1, [&](const Impl::Clip& r) {
        stats.repainted_pixels += static_cast<long>(r.w) * r.h;
    });
    show_picture(m, stats);
}

// A frame over a backdrop: what changed above it is drawn again into the
// overlay; where the backdrop or the overlay changed, the backdrop's picture
// is copied and the overlay laid over it. Until the backdrop first moves,
// and once it has stood still for a while (a menu over a still stadium),
// there is no overlay: what changed is drawn straight over a copy of the
// backdrop in the frame's picture, which spares laying the overlay there.
constexpr int LAYER_SETTLE_FRAMES = 6;
constexpr int BACKDROP_STILL_FRAMES = 30;

void present_layered(Impl& m, RenderStats& stats) {
    const std::size_t k = m.backdrop_items, n = m.item_count;
    Impl::Damage& above = m.damage;
    Impl::Damage& region = m.backdrop_damage;
    find_damage(m, k, n, m.last_record.items.size(), above);
    // The layers are made again only after a few calm frames: making them
    // costs a whole overlay and three window copies, too much to pay again
    // each time the screen above flares up for a frame.
    const bool calm = !most_of_window(m, above);
    m.calm_frames = calm ? std::min(m.calm_frames + 1, LAYER_SETTLE_FRAMES) : 0;
    const bool backdrop_still = m.backdrop_valid && m.backdrop_w == m.frame_w && m.backdrop_h == m.frame_h &&
                                backdrop_signature(m) == m.backdrop_signature;
    m.backdrop_still_frames = backdrop_still ? std::min(m.backdrop_still_frames + 1, BACKDROP_STILL_FRAMES) : 0;
    // The overlay is made the first time the backdrop changes under a
    // picture of the frame: a backdrop that never moves (the title's
    // stadium) never costs a window-sized layer.
    const bool no_overlay_yet = m.overlay_tex == 0 && (backdrop_still || !m.backdrop_valid);
    const bool over_copy = no_overlay_yet || m.backdrop_still_frames >= BACKDROP_STILL_FRAMES;
    const bool kept = over_copy ? m.frame_valid : m.overlay_valid && m.frame_valid;
    if (!calm || (!kept && m.calm_frames < LAYER_SETTLE_FRAMES)) {
        // The screen above changes as a whole (a page slides in): drawn
        // straight, and the layers made again once it settles.
        m.drawn_direct = true;
        draw_whole(m, stats, 0);
        m.frame_valid = m.overlay_valid = false;
        return;
    }
    if (over_copy) {
        bind_target(m, m.frame_fbo);
        if (m.frame_valid && backdrop_still) {
            for (int i = 0; i < above.count; ++i) {
                const Impl::Clip& r = above.rects[i];
                copy_backdrop(m, stats, m.frame_fbo, &r);
                m.limited = true;
                m.limit = r;
                draw_items(m, stats, k, n, false);
                m.limited = false;
                stats.repainted_pixels += static_cast<long>(r.w) * r.h;
            }
        } else {
            draw_whole(m, stats, m.frame_fbo);
        }
        glDisable(GL_SCISSOR_TEST);
        m.frame_valid = true;
        m.overlay_valid = false;
        show_picture(m, stats);
        return;
    }
    if (make_target(m.overlay_fbo, m.overlay_tex, m.overlay_w, m.overlay_h, m.frame_w, m.frame_h)) m.overlay_valid = false;
    if (m.overlay_valid && m.frame_valid) {
        find_damage(m, 0, k, k, region);
        m.drawing_overlay = true;
        bind_target(m, m.overlay_fbo);
        redraw(m, stats, above, k, n, Color::transparent(), 0, [](const Impl::Clip&) {});
        m.drawing_overlay = false;
        for (int i = 0; i < above.count; ++i) {
            const Impl::Clip& r = above.rects[i];
            add_damage(m, region, Rect2{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                                        static_cast<float>(r.h)});
        }
    } else {
        m.drawing_overlay = true;
        bind_target(m, m.overlay_fbo);
        glDisable(GL_SCISSOR_TEST);
        clear_to(Color::transparent(), 0);
        draw_items(m, stats, k, n, false);
        m.drawing_overlay = false;
        m.overlay_valid = true;
        region.count = 1;
        region.rects[0] = {0, 0, m.frame_w, m.frame_h};
    }
    update_backdrop(m, stats);
    bind_target(m, m.frame_fbo);
    if (most_of_window(m, region)) {
        copy_backdrop(m, stats, m.frame_fbo, nullptr);
        lay_picture(m, stats, m.overlay_tex, nullptr);
        stats.repainted_pixels += static_cast<long>(m.frame_w) * m.frame_h;
    } else {
        for (int i = 0; i < region.count; ++i) {
            const Impl::Clip& r = region.rects[i];
            copy_backdrop(m, stats, m.frame_fbo, &r);
            lay_picture(m, stats, m.overlay_tex, &r);
            stats.repainted_pixels += static_cast<long>(r.w) * r.h;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    m.frame_valid = true;
    show_picture(m, stats);
}

}  // namespace

// A frame where most of the window changes is drawn straight into the
// window, as if nothing were kept, and the picture goes stale; the first
// quieter frame draws it whole again, and the frames after only what they
// change.
void present_frame(Impl& m, RenderStats& stats) {
    const int w = m.frame_w, h = m.frame_h;
    if (w <= 0 || h <= 0) return;
    make_frame_target(m);
    if (m.presented) {
        // A second flush in one frame (a read-back before the frame's end):
        // its items go over the first's, and the next frame is drawn whole.
        bind_target(m, m.drawn_direct ? 0 : m.frame_fbo);
        draw_items(m, stats, 0, m.item_count, false);
        stats.repainted_pixels += static_cast<long>(w) * h;
        if (!m.drawn_direct) show_picture(m, stats);
        m.records_valid = false;
        m.overlay_valid = false;
    } else {
        sign_frame(m);
        // The layers are laid by the present program, linked on the first
        // frame that uses them: the first frame of all is drawn without them.
        m.backdrop_items = m.records_valid && present_program(m) ? backdrop_items(m) : 0;
        if (m.backdrop_items == 0 && (m.overlay_tex || m.backdrop_tex)) release_layers(m);
        const Color &cc = m.clear_color, &lc = m.last_clear_color;
        const bool all_new = !m.records_valid || cc.r != lc.r || cc.g != lc.g || cc.b != lc.b ||
                             m.backdrop_items != m.last_backdrop_items;
        m.drawn_direct = false;
        if (all_new) {
            m.drawn_direct = true;
            draw_whole(m, stats, 0);
            m.frame_valid = m.overlay_valid = false;
        } else if (m.backdrop_items > 0) {
            present_layered(m, stats);
        } else {
            present_single(m, stats);
        }
        std::swap(m.record, m.last_record);
        m.last_clear_color = cc;
        m.last_backdrop_items = m.backdrop_items;
        m.records_valid = true;
    }
    m.presented = true;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace veldar::render
