// Drawing: rectangles, box styles and text as quads of the batches.

#include <algorithm>
#include <cmath>

#include "platform/render/RendererState.h"

namespace veldar {

using namespace render;

void Renderer::draw_rect(Rect2 rect, Color color) {
    Impl& m = *impl_;
    const Color c = color * modulate_;
    if (c.a <= 0) return;
    const Transform2D dx = device_xf(m, transform_, scale_);
    const Vec2 p[4] = {dx.apply(rect.position), dx.apply({rect.end().x, rect.position.y}),
                       dx.apply({rect.position.x, rect.end().y}), dx.apply(rect.end())};
    Vertex* v = add_quad(m, BATCH_TEXTURED, 0, p);
    for (int i = 0; i < 4; ++i) {
        set4(v[i].pos_uv, p[i].x, p[i].y, 0, 0);
        set4(v[i].color, c);
        set4(v[i].misc, 2, 0, 0, 0);
        clear_box_fields(v[i]);
    }
}

void Renderer::draw_box(Rect2 rect, const BoxStyle& style, Rect2 hidden) {
    Impl& m = *impl_;
    const bool wants_shadow = style.shadow_size > 0 && style.shadow_color.a > 0;
    if (m.capturing && wants_shadow) {
        // The effect sees the box alone; its shadow goes under the effect's pass.
        m.effect->gpu()->shadows.push_back({rect, style, transform_, modulate_});
        BoxStyle plain = style;
        plain.shadow_color = Color::transparent();
        plain.shadow_size = 0;
        draw_box(rect, plain);
        return;
    }
    const Color bg = style.bg * modulate_;
    const Color border = style.border_color * modulate_;
    const Color shadow = style.shadow_color * Color{1, 1, 1, modulate_.a};
    const bool has_border = border.a > 0 && (style.border.top > 0 || style.border.left > 0 || style.border.right > 0 || style.border.bottom > 0);
    if (bg.a <= 0 && !has_border && !(wants_shadow && shadow.a > 0)) return;

    const Transform2D dx = device_xf(m, transform_, scale_);
    const float s = std::max(1e-4f, dx.uniform_scale());
    // The quad covers the box and one pixel of smoothing, and the shadow:
    // the box moved by the offset and grown by the shadow's size, where its
    // fade reaches nothing. A shadow cast downwards needs no room above.
    const float smooth = 1.5f / s;
    Rect2 q = rect.grown(smooth);
    if (wants_shadow) {
        const Rect2 cast{rect.position + style.shadow_offset, rect.size};
        const Rect2 shade = cast.grown(style.shadow_size + smooth);
        const Vec2 lo{std::min(q.position.x, shade.position.x), std::min(q.position.y, shade.position.y)};
        const Vec2 hi{std::max(q.end().x, shade.end().x), std::max(q.end().y, shade.end().y)};
        q = {lo, hi - lo};
    }
    const Vec2 centre = rect.center();
    const int parts = (has_border ? BOX_BORDER : 0) | (wants_shadow && shadow.a > 0 ? BOX_SHADOW : 0);
    // Each part of the quad reads the box's distance field at its own
    // corners, so the parts together draw what the whole quad would.
    const auto part = [&](Vec2 lo, Vec2 hi) {
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        const Vec2 corners[4] = {lo, {hi.x, lo.y}, {lo.x, hi.y}, hi};
        const Vec2 device[4] = {dx.apply(corners[0]), dx.apply(corners[1]), dx.apply(corners[2]), dx.apply(corners[3])};
        Vertex* v = add_quad(m, BATCH_BOXES, 0, device, parts);
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = device[i];
            const Vec2 local = (corners[i] - centre) * s;
            set4(v[i].pos_uv, p.x, p.y, 0, 0);
            set4(v[i].color, bg);
            set4(v[i].misc, 1, 0, style.corner_radius * s, wants_shadow ? style.shadow_size * s : 0);
            set4(v[i].local_half, local.x, local.y, rect.size.x * 0.5f * s, rect.size.y * 0.5f * s);
            if (has_border)
                set4(v[i].border, style.border.top * s, style.border.left * s, style.border.right * s, style.border.bottom * s);
            else
                set4(v[i].border, 0, 0, 0, 0);
            set4(v[i].border_color, border);
            set4(v[i].shadow_color, shadow);
            set4(v[i].shadow_off, style.shadow_offset.x * s, style.shadow_offset.y * s, 0, 0);
        }
    };
    // With a hidden middle the quad is drawn as the four bands around it.
    const Vec2 h0{std::max(q.position.x, hidden.position.x), std::max(q.position.y, hidden.position.y)};
    const Vec2 h1{std::min(q.end().x, hidden.end().x), std::min(q.end().y, hidden.end().y)};
    if ((h1.x - h0.x) * s < 1 || (h1.y - h0.y) * s < 1) {
        part(q.position, q.end());
        return;
    }
    part(q.position, {q.end().x, h0.y});
    part({q.position.x, h0.y}, {h0.x, h1.y});
    part({h1.x, h0.y}, {q.end().x, h1.y});
    part({q.position.x, h1.y}, q.end());
}


void Renderer::draw_text(const TextLayout& layout, Vec2 origin, const TextStyle& style) {
    Impl& m = *impl_;
    if (layout.glyphs.empty()) return;
    const Transform2D dx = device_xf(m, transform_, scale_);
    const float s_dev = dx.uniform_scale();
    if (s_dev <= 0) return;
    // Rasterise at the device scale. While a node is being scaled its text
    // keeps the glyphs of its resting size, drawn reduced or enlarged, and
    // moves to another size only by whole octaves beyond half or one and a
    // half of it: a zoom adds a size or two to the atlas, not one a frame.
    const float base = m.capturing ? s_dev : scale_;
    float s_q = s_dev;
    if (std::abs(s_dev - base) > 1e-3f) {
        const float r = s_dev / base;
        if (r >= 0.5f && r <= 1.5f) s_q = base;
        else s_q = base * std::exp2(r < 0.5f ? std::ceil(std::log2(r)) : std::round(std::log2(r)));
    }
    const float device_size = layout.font_size * s_q;
    const bool snap = dx.is_axis_aligned() && std::abs(s_q - s_dev) < 1e-3f;
    GlyphAtlas& atlas = GlyphAtlas::instance();

    auto pass = [&](Vec2 offset, float outline_px, Color color, bool skip_color_glyphs) {
        if (color.a <= 0) return;
        const Color c = color * modulate_;
        FaceInstance* last_face = nullptr;
        FaceInstance* sized = nullptr;
        for (const PlacedGlyph& g : layout.glyphs) {
            if (g.face != last_face) {
                last_face = g.face;
                sized = face_at_size(g.face, device_size);
            }
            const GlyphSprite& sp = atlas.get(sized, g.glyph, device_size, outline_px);
            if (!sp.valid || sp.w == 0 || sp.h == 0) continue;
            if (sp.color && skip_color_glyphs) continue;
            Vec2 pen = origin + offset + Vec2{g.x, g.y};
            if (snap) {
                // Whole device pixels for the pen keep small text crisp.
                const Vec2 d = dx.apply(pen);
                pen = dx.inverse().apply({std::round(d.x), std::round(d.y)});
            }
            const Rect2 r{pen.x + sp.left / s_q, pen.y - sp.top / s_q, static_cast<float>(sp.w) / s_q,
                          static_cast<float>(sp.h) / s_q};
            const Rect2 uv{static_cast<float>(sp.atlas_x), static_cast<float>(sp.atlas_y), static_cast<float>(sp.w),
                           static_cast<float>(sp.h)};
            const Color gc = sp.color ? Color{1, 1, 1, c.a} : c;
            emit_textured(m, dx, r, uv, m.atlas_tex, gc);
        }
    };
    const bool outlined = style.outline_size > 0 && style.outline_color.a > 0;
    const float outline_px = outlined ? style.outline_size * s_q : 0;
    if (style.shadow_color.a > 0) pass(style.shadow_offset, outline_px, style.shadow_color, true);
    if (outlined) pass({0, 0}, outline_px, style.outline_color, true);
    pass({0, 0}, 0, style.color, false);
}

}  // namespace veldar
