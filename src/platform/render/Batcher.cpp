// Batching: the frame's quads gathered into items (a batch of one kind,
// texture, blend and clip, or an effect pass), drawn in order at the end.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/render/RendererState.h"

namespace veldar::render {

// Into the layer above the backdrop, additive light adds colour and no
// coverage: laid over the backdrop it still adds to what is under it.
void apply_blend(const Renderer::Impl& m, int blend) {
    glEnable(GL_BLEND);
    if (blend == 1 && m.drawing_overlay) glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else if (blend == 1) glBlendFunc(GL_ONE, GL_ONE);
    else glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The glyph atlas on the GPU: whole when it grew, else its changed rows.
// Once it is as tall as it gets the GPU keeps the only copy, and the sprites
// placed since the last upload come on their own.
void upload_atlas(Renderer::Impl& m, RenderStats& stats) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    if (m.atlas_height != atlas.height() && atlas.holds_pixels()) {
        ++stats.atlas_uploads;
        glBindTexture(GL_TEXTURE_2D, m.atlas_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlyphAtlas::WIDTH, atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     atlas.pixels().data());
        m.atlas_height = atlas.height();
        atlas.clear_dirty();
        atlas.drop_pixels();
        return;
    }
    if (!atlas.holds_pixels()) {
        const bool fresh = m.atlas_height != atlas.height();  // a new texture (the atlas started again for it)
        if (!fresh && !atlas.wants_clear() && atlas.staged().empty()) return;
        ++stats.atlas_uploads;
        glBindTexture(GL_TEXTURE_2D, m.atlas_tex);
        if (fresh || atlas.wants_clear()) {
            // Zeros straight from the system: not a page of them is written.
            const std::size_t bytes = static_cast<std::size_t>(GlyphAtlas::WIDTH) * atlas.height() * 4;
            if (void* zeros = std::calloc(bytes, 1)) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlyphAtlas::WIDTH, atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
                std::free(zeros);
            }
            m.atlas_height = atlas.height();
        }
        for (const GlyphAtlas::Staged& sp : atlas.staged())
            glTexSubImage2D(GL_TEXTURE_2D, 0, sp.x, sp.y, sp.w, sp.h, GL_RGBA, GL_UNSIGNED_BYTE, atlas.staging() + sp.offset);
        atlas.clear_dirty();
        return;
    }
    if (atlas.dirty_bottom() <= atlas.dirty_top()) return;
    ++stats.atlas_uploads;
    glBindTexture(GL_TEXTURE_2D, m.atlas_tex);
    const int top = atlas.dirty_top(), rows = atlas.dirty_bottom() - atlas.dirty_top();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::WIDTH, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    atlas.pixels().data() + static_cast<std::size_t>(top) * GlyphAtlas::WIDTH * 4);
    atlas.clear_dirty();
}

// Uploads `quads` quads into the frame's next buffer and binds it for drawing.
void upload_quads(Renderer::Impl& m, int quads, const Vertex* from) {
    if (m.pool_next == m.pool.size()) {
        Renderer::Impl::Buffer b;
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        for (GLuint a = 0; a < 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(static_cast<std::uintptr_t>(a * 16)));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        m.pool.push_back(b);
    }
    const Renderer::Impl::Buffer& b = m.pool[m.pool_next++];
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    // Storage of the batch's own size, given anew each time: a buffer the
    // size of the largest batch for every flush would hold megabytes each,
    // and new storage never waits for a queued draw reading the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * static_cast<std::size_t>(quads) * 4), from, GL_STREAM_DRAW);
}


static void draw_batch(Renderer::Impl& m, RenderStats& stats, const Vertex* vertices, int quads, int kind,
                       int box_parts, GLuint texture, int blend, bool flip) {
    upload_atlas(m, stats);
    const QuadProgram& q = kind == BATCH_BOXES ? box_program(m, box_parts) : m.textured;
    glUseProgram(q.program);
    glUniform2f(q.loc_view, static_cast<float>(m.view_w), static_cast<float>(m.view_h));
    glUniform1f(q.loc_flip, flip ? -1.0f : 1.0f);
    if (texture == m.atlas_tex)
        glUniform2f(q.loc_uv_scale, 1.0f / static_cast<float>(GlyphAtlas::WIDTH), 1.0f / static_cast<float>(m.atlas_height));
    else
        glUniform2f(q.loc_uv_scale, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    apply_blend(m, blend);
    upload_quads(m, quads, vertices);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    ++stats.draw_calls;
    stats.quads += quads;
}

Renderer::Impl::Item& new_item(Renderer::Impl& m, int kind, GLuint texture) {
    if (m.item_count == m.items.size()) m.items.emplace_back();
    Renderer::Impl::Item& it = m.items[m.item_count++];
    it.kind = kind;
    it.box_parts = 0;
    it.texture = texture;
    it.blend = m.blend;
    it.clipped = !m.clips.empty();
    it.clip = it.clipped ? m.clips.back() : Renderer::Impl::Clip{0, 0, 0, 0};
    it.vertices.clear();
    it.bounds.clear();
    it.area = {};
    it.effect = nullptr;
    return it;
}

static bool joins(const Renderer::Impl& m, const Renderer::Impl::Item& it, int kind, GLuint texture, int box_parts) {
    if (it.kind != kind || it.box_parts != box_parts || it.blend != m.blend || it.quads() >= MAX_QUADS) return false;
    if (texture && it.texture && it.texture != texture) return false;
    if (it.clipped != !m.clips.empty()) return false;
    return !it.clipped || it.clip == m.clips.back();
}

static bool intersects(const Rect2& a, const Rect2& b) {
    return a.position.x < b.end().x && b.position.x < a.end().x && a.position.y < b.end().y && b.position.y < a.end().y;
}

// Past this many quads an item counts as covering its whole area.
constexpr std::size_t MAX_OVERLAP_TESTS = 64;
// How far back a quad looks for an item to join.
constexpr std::size_t MAX_ITEMS_BACK = 24;

static bool overlaps(const Renderer::Impl::Item& it, const Rect2& r) {
    if (!intersects(it.area, r)) return false;
    if (it.bounds.size() > MAX_OVERLAP_TESTS) return true;
    for (const Rect2& q : it.bounds)
        if (intersects(q, r)) return true;
    return false;
}

Rect2 bounds_of(const Vec2 (&p)[4]) {
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Vec2& q : p) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

void grow(Renderer::Impl::Item& it, const Rect2& r) {
    if (it.bounds.empty()) {
        it.area = r;
    } else {
        const float x0 = std::min(it.area.position.x, r.position.x), y0 = std::min(it.area.position.y, r.position.y);
        const float x1 = std::max(it.area.end().x, r.end().x), y1 = std::max(it.area.end().y, r.end().y);
        it.area = {x0, y0, x1 - x0, y1 - y0};
    }
    it.bounds.push_back(r);
}

// Room for one more quad in `it`. A batch that outgrows its storage trades
// it for a roomier one of an item unused this frame (growing that one if
// none is roomy enough), so the pool's storage only ever grows: once it has
// covered a screen's batches, drawing that screen allocates nothing, however
// its batches fall to the pool's items from frame to frame.
static std::size_t room(const Renderer::Impl::Item& it) {
    return std::min(it.vertices.capacity() / 4, it.bounds.capacity());
}

void make_room(Renderer::Impl& m, Renderer::Impl::Item& it) {
    const std::size_t quads = static_cast<std::size_t>(it.quads()) + 1;
    if (quads <= room(it)) return;
    Renderer::Impl::Item* fit = nullptr;  // the smallest spare that holds it
    Renderer::Impl::Item* largest = nullptr;
    for (std::size_t i = m.item_count; i < m.items.size(); ++i) {
        Renderer::Impl::Item& spare = m.items[i];
        const std::size_t cap = room(spare);
        if (cap >= quads && (!fit || cap < room(*fit))) fit = &spare;
        if (!largest || cap > room(*largest)) largest = &spare;
    }
    const std::size_t grown = std::max<std::size_t>(quads * 2, 64);
    Renderer::Impl::Item* from = fit ? fit : largest;
    if (!from) {
        it.vertices.reserve(grown * 4);
        it.bounds.reserve(grown);
        return;
    }
    if (!fit) {
        from->vertices.reserve(grown * 4);
        from->bounds.reserve(grown);
    }
    from->vertices.assign(it.vertices.begin(), it.vertices.end());
    from->bounds.assign(it.bounds.begin(), it.bounds.end());
    it.vertices.swap(from->vertices);
    it.bounds.swap(from->bounds);
}

Vertex* add_quad(Renderer::Impl& m, int kind, GLuint texture, const Vec2 (&p)[4], int box_parts) {
    const Rect2 r = bounds_of(p);
    Renderer::Impl::Item* target = nullptr;
    const std::size_t lowest = std::max(m.item_floor, m.item_count > MAX_ITEMS_BACK ? m.item_count - MAX_ITEMS_BACK : 0);
    for (std::size_t i = m.item_count; i > lowest; --i) {
        Renderer::Impl::Item& it = m.items[i - 1];
        if (joins(m, it, kind, texture, box_parts)) {
            target = &it;
            break;
        }
        // Additive drawing adds up in any order: an additive quad may pass
        // the additive batches it overlaps (sparks of several textures).
        if (overlaps(it, r) && !(m.blend == 1 && it.blend == 1 && it.kind != ITEM_EFFECT)) break;
    }
    if (!target) {
        target = &new_item(m, kind, texture);
        target->box_parts = box_parts;
    }
    if (texture) target->texture = texture;
    make_room(m, *target);
    grow(*target, r);
    target->vertices.resize(target->vertices.size() + 4);
    return &target->vertices[target->vertices.size() - 4];
}

void flush(Renderer::Impl& m, RenderStats& stats) {
    if (m.capturing || (m.item_count == 0 && m.presented)) return;
    present_frame(m, stats);
    m.item_count = 0;
}

Transform2D device_xf(const Renderer::Impl& m, const Transform2D& t, float scale) {
    if (m.capturing) return m.capture_map * t;
    return Transform2D::scaling({scale, scale}) * t;
}

void emit_textured(Renderer::Impl& m, const Transform2D& dx, Rect2 r, Rect2 uv, GLuint tex, Color c) {
    const Vec2 p[4] = {dx.apply(r.position), dx.apply({r.end().x, r.position.y}), dx.apply({r.position.x, r.end().y}),
                       dx.apply(r.end())};
    Vertex* v = add_quad(m, BATCH_TEXTURED, tex, p);
    const float u[4][2] = {{uv.position.x, uv.position.y}, {uv.end().x, uv.position.y}, {uv.position.x, uv.end().y},
                           {uv.end().x, uv.end().y}};
    for (int i = 0; i < 4; ++i) {
        set4(v[i].pos_uv, p[i].x, p[i].y, u[i][0], u[i][1]);
        set4(v[i].color, c);
        set4(v[i].misc, 0, 0, 0, 0);
        clear_box_fields(v[i]);
    }
}

namespace {

// VELDAR_ITEM_COSTS=1: every item is finished on its own and timed, and the
// costliest kinds are printed at exit. Slow; for finding where a frame goes.
struct ItemCosts {
    struct Cost {
        double ms = 0;
        double pixels = 0;
        long count = 0;
    };
    std::map<std::string, Cost> by_kind;
    ~ItemCosts() {
        std::vector<std::pair<std::string, Cost>> rows(by_kind.begin(), by_kind.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.pixels > b.second.pixels; });
        std::fprintf(stderr, "item costs, most pixels first (total ms, items, mean ms, mean Mpx drawn):\n");
        for (std::size_t i = 0; i < std::min<std::size_t>(rows.size(), 40); ++i)
            std::fprintf(stderr, "  %9.1f %7ld %7.3f %6.3f  %s\n", rows[i].second.ms, rows[i].second.count,
                         rows[i].second.ms / static_cast<double>(rows[i].second.count),
                         rows[i].second.pixels / static_cast<double>(rows[i].second.count) / 1e6, rows[i].first.c_str());
    }
};

ItemCosts* item_costs() {
    static ItemCosts* costs = std::getenv("VELDAR_ITEM_COSTS") ? new ItemCosts : nullptr;
    static struct Flush {
        ~Flush() { delete costs; }
    } flush;
    return costs;
}

std::string item_label(const Renderer::Impl& m, const Renderer::Impl::Item& it) {
    char buf[160];
    const char* kind = it.kind == ITEM_EFFECT ? "effect" : it.kind == BATCH_BOXES ? "boxes" : "textured";
    const int w = static_cast<int>(it.area.size.x) / 64 * 64, h = static_cast<int>(it.area.size.y) / 64 * 64;
    float alpha = 0;
    for (const Vertex& v : it.vertices) alpha = std::max(alpha, v.color[3]);
    std::snprintf(buf, sizeof buf, "%s%s%s tex %u%s blend %d quads %d ~%dx%d alpha<=%.1f%s", kind, it.effect ? " " : "",
                  it.effect ? it.effect->name().c_str() : "", it.texture, it.texture == m.atlas_tex ? "(glyphs)" : "",
                  it.blend, std::min(it.quads(), 999) / 8 * 8, w, h, std::ceil(alpha * 10) / 10, m.drawing_overlay ? " overlay" : "");
    return buf;
}

}  // namespace

// The pixels an item's quads cover in the target, inside its clip and the
// rectangle being drawn again: what the rasteriser shades for it.
static double covered_pixels(const Renderer::Impl& m, const Renderer::Impl::Item& it) {
    float x0 = 0, y0 = 0, x1 = static_cast<float>(m.view_w), y1 = static_cast<float>(m.view_h);
    const auto limit_to = [&](const Renderer::Impl::Clip& c) {
        x0 = std::max(x0, static_cast<float>(c.x));
        y0 = std::max(y0, static_cast<float>(c.y));
        x1 = std::min(x1, static_cast<float>(c.x + c.w));
        y1 = std::min(y1, static_cast<float>(c.y + c.h));
    };
    if (it.clipped) limit_to(it.clip);
    if (m.limited) limit_to(m.limit);
    double px = 0;
    for (const Rect2& b : it.bounds) {
        const float w = std::min(x1, b.end().x) - std::max(x0, b.position.x);
        const float h = std::min(y1, b.end().y) - std::max(y0, b.position.y);
        if (w > 0 && h > 0) px += static_cast<double>(w) * h;
    }
    return px;
}

void draw_items(Renderer::Impl& m, RenderStats& stats, std::size_t first, std::size_t end, bool flip) {
    ItemCosts* costs = item_costs();
    for (std::size_t i = first; i < std::min(end, m.item_count); ++i) {
        const Renderer::Impl::Item& it = m.items[i];
        if (it.vertices.empty()) continue;
        if (m.limited && !(it.area.position.x < static_cast<float>(m.limit.x + m.limit.w) &&
                           it.area.end().x > static_cast<float>(m.limit.x) &&
                           it.area.position.y < static_cast<float>(m.limit.y + m.limit.h) &&
                           it.area.end().y > static_cast<float>(m.limit.y)))
            continue;
        stats.shaded_pixels += covered_pixels(m, it);
        if (costs) glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        apply_scissor(m, it, flip);
        if (it.kind == ITEM_EFFECT) draw_effect_item(m, stats, it);
        else draw_batch(m, stats, it.vertices.data(), it.quads(), it.kind, it.box_parts, it.texture, it.blend, flip);
        if (costs) {
            glFinish();
            ItemCosts::Cost& c = costs->by_kind[item_label(m, it)];
            c.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            c.pixels += covered_pixels(m, it);
            ++c.count;
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace veldar::render
