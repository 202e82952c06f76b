#pragma once
// What the renderer's files share: the vertex layout, the frame's items and
// the GL state behind Renderer::Impl. Only src/platform/render includes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Signal.h"
#include "platform/GL.h"
#include "platform/Renderer.h"

namespace veldar {

namespace render {
struct PendingShadow {
    Rect2 rect;
    BoxStyle style;
    Transform2D xf;
    Color modulate;
};
}  // namespace render

// Two captures per element, used in turn: a frame draws the capture that
// the previous frame made (already rendered) while it makes the next, so the
// CPU never waits for the GPU in mid-frame. The effect shows its element one
// frame late, which no one sees.
//
// A capture is recorded first and drawn into its texture only when what it
// would draw differs from the capture on hand (a signature of its quads,
// textures, blending and clips): a still element costs its effect's pass and
// nothing else.
//
// An element that draws one picture over its whole rectangle (the stadium
// background, a card's portrait, a meter's icon), tinted by one colour or
// not, needs no capture at all: the effect reads the picture's own texture
// through the part of it that shows, times the tint. That spares the capture
// textures' memory and the pass that fills them.
struct ShaderEffect::GpuState {
    GLuint fbo[2] = {0, 0}, tex[2] = {0, 0};
    GLuint direct = 0;              // the picture read in place of a capture this frame
    float direct_uv[4] = {0, 0, 1, 1};  // its part that covers the element: x, y, w, h
    float direct_tint[4] = {1, 1, 1, 1};  // the colour it was drawn with
    std::uint64_t direct_frame = 0;
    int w[2] = {0, 0}, h[2] = {0, 0};
    std::uint64_t frame[2] = {0, 0};
    std::uint64_t signature[2] = {0, 0};
    int latest = -1;     // slot of the newest capture
    std::vector<render::PendingShadow> shadows;  // box shadows of the capture, drawn under the effect
    GLuint program = 0;
    bool program_looked_up = false;
    bool program_reads_capture = false;  // which of the effect's programs `program` is:
    std::uint32_t program_switched_off = 0;  // its read, and the switches it was built without
    GLint loc_texture = -1, loc_time = -1, loc_size = -1, loc_view = -1;
    GLint loc_uv_rect = -1, loc_from_capture = -1, loc_tint = -1;
};

namespace render {

struct Vertex {
    float pos_uv[4];
    float color[4];
    float misc[4];
    float local_half[4];
    float border[4];
    float border_color[4];
    float shadow_color[4];
    float shadow_off[4];
};

constexpr int MAX_QUADS = 4096;  // per draw call

// A batch is one draw call: boxes, or textured quads of one texture (plain
// rectangles join either kind of textured batch). One texture a batch, not
// several: a software rasteriser would read every bound texture per pixel.
enum BatchKind { BATCH_NONE = 0, BATCH_TEXTURED = 1, BATCH_BOXES = 2, ITEM_EFFECT = 3 };
// What the boxes of a batch draw beside their fill.
enum BoxParts { BOX_BORDER = 1, BOX_SHADOW = 2 };

struct QuadProgram {
    GLuint program = 0;
    bool tried = false;  // built at its first use: tried once
    GLint loc_view = -1, loc_flip = -1, loc_uv_scale = -1;
};

// Word-wise FNV-style mixing; the signature of a capture or of a frame's
// item, not a security hash.
inline std::uint64_t mix_bytes(std::uint64_t h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}
inline std::uint64_t mix_word(std::uint64_t h, std::uint64_t w) { return mix_bytes(h, &w, sizeof w); }

inline void set4(float* d, float a, float b, float c, float e) { d[0] = a, d[1] = b, d[2] = c, d[3] = e; }
inline void set4(float* d, const Color& c) { d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a; }

// Quads that are not boxes leave the box fields unread, but a capture's
// signature covers whole vertices, so they must not carry a stale box.
inline void clear_box_fields(Vertex& v) {
    const std::size_t from = offsetof(Vertex, local_half);
    std::memset(reinterpret_cast<char*>(&v) + from, 0, sizeof(Vertex) - from);
}

}  // namespace render

struct Renderer::Impl {
    render::QuadProgram textured;
    // Box programs by the parts their boxes draw (BoxParts); the one with
    // every part is built with the renderer, the others at their first use.
    render::QuadProgram boxes[4];
    GLuint ibo = 0;
    GLuint atlas_tex = 0;
    int atlas_height = 0;  // of the texture, which follows the atlas's growth
    GLuint passthrough = 0;  // linked at its first use (an effect whose shader failed)
    bool passthrough_tried = false;
    GLuint present = 0;  // pictures of ours shown in the window; linked at the first one shown
    bool present_tried = false;
    // Lifetime: one program per effect name, compiled on first use and
    // dropped when the assets change (a pack may bring a new shader file).
    std::map<std::string, GLuint> effect_programs;
    bool effect_programs_stale = false;
    Connection follow_assets;

    // Each flush of a frame fills a buffer of its own: writing into a buffer
    // that a queued draw still reads makes software drivers finish that draw
    // first. The pool grows to the frame's number of flushes and then stays.
    struct Buffer {
        GLuint vao = 0, vbo = 0;
    };
    std::vector<Buffer> pool;
    std::size_t pool_next = 0;
    Buffer present_quad;  // the window's quad for the present program
    int blend = 0;

    int view_w = 0, view_h = 0;       // current target
    int frame_w = 0, frame_h = 0;     // the window
    double time = 0;
    std::uint64_t frame_no = 0;

    struct Clip {
        int x, y, w, h;
        bool operator==(const Clip&) const = default;
    };
    std::vector<Clip> clips;

    // The frame's drawing is kept as a list of items (a batch of quads, or one
    // effect pass) and drawn at the end. A new quad joins the latest item of
    // its kind, texture, blend and clip that nothing drawn since overlaps, so
    // panels, labels and icons batch across the whole screen while every
    // overlapping pair keeps its order.
    struct Item {
        int kind = render::BATCH_NONE;  // or ITEM_EFFECT
        int box_parts = 0;      // boxes: what every box of the batch draws (BoxParts)
        GLuint texture = 0;     // 0: none chosen yet (plain rectangles only)
        int blend = 0;
        bool clipped = false;
        Clip clip{0, 0, 0, 0};
        std::vector<render::Vertex> vertices;  // 4 a quad
        std::vector<Rect2> bounds;     // each quad's device rectangle
        Rect2 area;                    // all of them
        ShaderEffect* effect = nullptr;  // ITEM_EFFECT: drawn with its parameters
        Vec2 effect_size;
        float effect_uv[4] = {0, 0, 1, 1};  // ITEM_EFFECT: the part of the texture it reads
        float effect_tint[4] = {1, 1, 1, 1};  // ITEM_EFFECT: times what it reads from a picture
        bool effect_from_capture = true;    // false: a picture's own (straight-alpha) texture
        int quads() const { return static_cast<int>(vertices.size() / 4); }
    };
    std::vector<Item> items;  // a pool: [0, item_count) hold the frame's drawing
    std::size_t item_count = 0;
    std::size_t item_floor = 0;  // items below belong to the main pass while a capture records

    std::uint64_t capture_hash = 0;

    int capture_w = 0, capture_h = 0;
    // When each picture texture was made: GL hands the names of deleted
    // textures to new ones, so a capture's signature takes a texture's birth
    // with its name. Only the captures that read a replaced texture are
    // redrawn, not every capture whenever any picture goes.
    std::unordered_map<GLuint, std::uint64_t> texture_births;
    std::uint64_t births = 0;
    void born(GLuint texture) { texture_births[texture] = ++births; }
    std::uint64_t birth_of(GLuint texture) const {
        const auto it = texture_births.find(texture);
        return it == texture_births.end() ? 0 : it->second;
    }

    // Pictures with mip levels, by texture: the size of their first level.
    // Choosing a level for each pixel costs a software rasteriser a third of
    // a plain pass; a picture drawn at about its own size or larger gets its
    // first level from that choice anyway, so such a draw reads it through a
    // sampler without levels and looks the same. Drawn texel for pixel, the
    // nearest texel is what filtering gives, at a third less again.
    struct Extent {
        int w = 0, h = 0;
    };
    std::unordered_map<GLuint, Extent> mip_pictures;
    GLuint first_level_sampler = 0, nearest_sampler = 0;  // made at their first use
    std::vector<render::Vertex> effect_corners;  // an in-place effect's quads mapped onto its picture

    // Effect capture.
    bool capturing = false;
    ShaderEffect* effect = nullptr;
    Transform2D capture_map;          // node global → target pixels
    Rect2 effect_rect;
    Transform2D effect_xf;
    Color effect_modulate;
    int effect_blend = 0;
    std::vector<Clip> saved_clips;

    // The frame is drawn into a picture of the window's size that lasts from
    // frame to frame, and copied to the window. Only the rectangles where an
    // item differs from the last frame's (by its signature) are drawn again:
    // most frames change a meter's wave or a card's lean, not the stadium.
    GLuint frame_fbo = 0, frame_tex = 0;
    int frame_tex_w = 0, frame_tex_h = 0;
    bool frame_valid = false;     // the texture holds the last frame's picture
    bool records_valid = false;   // last_record describes the last frame's items
    bool presented = false;       // this frame's items were drawn
    bool drawn_direct = false;    // ... straight into the window, not the texture
    Color clear_color;
    Color last_clear_color;
    // This frame's and the last frame's: for each item its signature, that
    // of what decides how its quads draw (kind, texture, blend, clip), its
    // first quad and where it can draw; for each quad its signature and
    // bounds. Within an item of the same kind only the quads that differ
    // count as changed, so a moving box does not redraw the batch it shares
    // with the stadium.
    struct FrameRecord {
        std::vector<std::uint64_t> items, headers;
        std::vector<std::uint32_t> first_quad;
        std::vector<Rect2> areas;
        std::vector<std::uint64_t> quads;
        std::vector<Rect2> quad_bounds;
        void clear() { items.clear(), headers.clear(), first_quad.clear(), areas.clear(), quads.clear(), quad_bounds.clear(); }
        void reserve(std::size_t n, std::size_t q) {
            items.reserve(n), headers.reserve(n), first_quad.reserve(n + 1), areas.reserve(n);
            quads.reserve(q), quad_bounds.reserve(q);
        }
    };
    FrameRecord record, last_record;
    static constexpr int MAX_DAMAGE = 12;  // rectangles a frame draws again, each a pass over its items
    struct Damage {
        Clip rects[MAX_DAMAGE + 1];  // one more while a new one is joined in
        int count = 0;
        long area() const {
            long a = 0;
            for (int i = 0; i < count; ++i) a += static_cast<long>(rects[i].w) * rects[i].h;
            return a;
        }
    };
    Damage damage;
    bool limited = false;  // drawing only inside `limit` (one damaged rectangle)
    Clip limit{0, 0, 0, 0};

    // The backdrop and the layer above it. When the frame's first items cover
    // the whole window (the stadium), they are kept in a picture of their own,
    // and so are the items after them, premultiplied over transparency: a
    // backdrop that changes is drawn again with that picture laid over it and
    // not with every item above it, and one that holds still costs a copy.
    // The frame's lasting picture is then that composite.
    GLuint overlay_fbo = 0, overlay_tex = 0;
    int overlay_w = 0, overlay_h = 0;
    bool overlay_valid = false;     // overlay_tex holds the last frame's items above the backdrop
    int calm_frames = 0;            // frames in a row whose items above the backdrop changed little
    int backdrop_still_frames = 0;  // frames in a row the backdrop drew the same
    bool drawing_overlay = false;   // additive drawing leaves the layer's coverage as it is
    // The backdrop's own picture, drawn again only when its items change.
    GLuint backdrop_fbo = 0, backdrop_tex = 0;
    int backdrop_w = 0, backdrop_h = 0;
    bool backdrop_valid = false;
    std::uint64_t backdrop_signature = 0;
    std::size_t backdrop_items = 0, last_backdrop_items = 0;
    Damage backdrop_damage;  // where the composite is drawn again

    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> halves[2];  // a large picture on its way down to its drawn size
    std::vector<std::uint8_t> last_frame;
    int last_w = 0, last_h = 0;
};

namespace render {

// Quad shaders: the two quad programs, which every screen draws with.
bool build_programs(Renderer::Impl& m);
// The program for boxes that draw `parts` (BoxParts) and no more.
const QuadProgram& box_program(Renderer::Impl& m, int parts);
// The effect program that shows a capture as it is; 0 when it fails.
GLuint passthrough_program(Renderer::Impl& m);
// The program (and its window-filling quad) that shows a picture of ours in the window; 0 when it fails.
GLuint present_program(Renderer::Impl& m);
// An effect's program from its (already wrapped) fragment source; 0 when it fails.
GLuint link_effect_program(const std::string& fragment_source, const std::string& name);

// Batching.
void apply_blend(const Renderer::Impl& m, int blend);
void upload_quads(Renderer::Impl& m, int quads, const Vertex* from);
Renderer::Impl::Item& new_item(Renderer::Impl& m, int kind, GLuint texture);
Rect2 bounds_of(const Vec2 (&p)[4]);
void grow(Renderer::Impl::Item& it, const Rect2& r);
void make_room(Renderer::Impl& m, Renderer::Impl::Item& it);
// Room for one quad with corners p (device pixels) in an item of its kind
// (and texture; 0 for any).
// Boxes batch only with boxes that draw the same parts, so each batch's
// program works out no part that none of its boxes has.
Vertex* add_quad(Renderer::Impl& m, int kind, GLuint texture, const Vec2 (&p)[4], int box_parts = 0);
void emit_textured(Renderer::Impl& m, const Transform2D& dx, Rect2 r, Rect2 uv, GLuint tex, Color c);
// Draws the items [first, end), batches and effect passes in their order.
void draw_items(Renderer::Impl& m, RenderStats& stats, std::size_t first, std::size_t end, bool flip);
// Draws the main pass's items so far (a capture's wait for end_effect).
void flush(Renderer::Impl& m, RenderStats& stats);
// Device transform of the current node: logical local → target pixels.
Transform2D device_xf(const Renderer::Impl& m, const Transform2D& t, float scale);

// The frame's picture: what changed drawn into it, then shown in the window.
void present_frame(Renderer::Impl& m, RenderStats& stats);
void release_frame_target(Renderer::Impl& m);

// Effect passes.
void apply_scissor(const Renderer::Impl& m, const Renderer::Impl::Item& it, bool flip);
// Brings the GPU's glyph atlas up to the one glyphs were laid out on.
void upload_atlas(Renderer::Impl& m, RenderStats& stats);
void draw_effect_item(Renderer::Impl& m, RenderStats& stats, const Renderer::Impl::Item& it);
// How a draw reads a picture with mip levels: as the texture says; from its
// first level alone, when every quad reads it at under 1.35 texels a pixel
// (where that level is the one chosen); or by nearest texel, when every quad
// lays its texels on the pixels one for one.
enum class TexelRead { as_set, first_level, nearest };
// For quads `v`, corners top-left, top-right, bottom-left, bottom-right.
TexelRead texel_read(const Renderer::Impl& m, GLuint texture, const Vertex* v, int quads);
// Texture unit 0 reads that way until told `as_set` again.
void use_texel_read(Renderer::Impl& m, TexelRead how);
void delete_gpu_state(ShaderEffect::GpuState* s);

}  // namespace render
}  // namespace veldar
