// The batched renderer.
//   1. Shaders: the one quad shader (images, glyphs, boxes) and the effect frame
//   2. Batching: vertices, texture slots, flushes
//   3. Drawing: rectangles, box styles, images (SVG rasters), text
//   4. Clipping and shader effects (recorded capture, redrawn only when it
//      changed, then the effect's pass)
//   5. Read-back for screenshots

#include "platform/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/GL.h"
#include "platform/ResourceFS.h"

namespace veldar {

namespace {
struct PendingShadow {
    Rect2 rect;
    BoxStyle style;
    Transform2D xf;
    Color modulate;
};
}  // namespace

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
// An element that draws one untinted picture over its whole rectangle (the
// stadium background, a card's portrait) needs no capture at all: the effect
// reads the picture's own texture through the part of it that shows. That
// spares the capture textures' memory and the pass that fills them.
struct ShaderEffect::GpuState {
    GLuint fbo[2] = {0, 0}, tex[2] = {0, 0};
    GLuint direct = 0;              // the picture read in place of a capture this frame
    float direct_uv[4] = {0, 0, 1, 1};  // its part that covers the element: x, y, w, h
    std::uint64_t direct_frame = 0;
    int w[2] = {0, 0}, h[2] = {0, 0};
    std::uint64_t frame[2] = {0, 0};
    std::uint64_t signature[2] = {0, 0};
    int latest = -1;     // slot of the newest capture
    std::vector<PendingShadow> shadows;  // box shadows of the capture, drawn under the effect
    GLuint program = 0;
    bool program_looked_up = false;
    GLint loc_texture = -1, loc_time = -1, loc_size = -1, loc_view = -1;
    GLint loc_uv_rect = -1, loc_from_capture = -1;
};

namespace {

// 1. Shaders -------------------------------------------------------------------

constexpr const char* QUAD_VS = R"(#version 330 core
layout(location = 0) in vec4 a_pos_uv;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec4 a_misc;       // mode, (unused), radius, shadow size
layout(location = 3) in vec4 a_local_half; // device px from the box centre, half size
layout(location = 4) in vec4 a_border;     // top, left, right, bottom
layout(location = 5) in vec4 a_border_color;
layout(location = 6) in vec4 a_shadow_color;
layout(location = 7) in vec4 a_shadow_off; // offset x, y
uniform vec2 u_view;
uniform float u_flip_y;  // -1 while capturing: the texture's first row is the top
uniform vec2 u_uv_scale;  // atlas quads carry atlas pixels; images 0..1
out vec2 v_uv;
out vec4 v_color;
flat out int v_mode;
out vec2 v_local;
flat out vec2 v_half;
flat out float v_radius;
flat out float v_shadow_size;
flat out vec4 v_border;
flat out vec4 v_border_color;
flat out vec4 v_shadow_color;
flat out vec2 v_shadow_off;
void main() {
    vec2 ndc = vec2(a_pos_uv.x / u_view.x * 2.0 - 1.0, (1.0 - a_pos_uv.y / u_view.y * 2.0) * u_flip_y);
    gl_Position = vec4(ndc, 0.0, 1.0);
    v_uv = a_pos_uv.zw * u_uv_scale;
    v_color = a_color;
    v_mode = int(a_misc.x + 0.5);
    v_radius = a_misc.z;
    v_shadow_size = a_misc.w;
    v_local = a_local_half.xy;
    v_half = a_local_half.zw;
    v_border = a_border;
    v_border_color = a_border_color;
    v_shadow_color = a_shadow_color;
    v_shadow_off = a_shadow_off.xy;
}
)";

// Compiled twice, once for boxes and once for everything else: a software
// rasteriser runs every branch of a shader for every pixel, so one shader for
// both would make each glyph and particle pay for a box's distance fields and
// each box for a texture read.
constexpr const char* QUAD_FS = R"(
in vec2 v_uv;
in vec4 v_color;
flat in int v_mode;
in vec2 v_local;
flat in vec2 v_half;
flat in float v_radius;
flat in float v_shadow_size;
flat in vec4 v_border;
flat in vec4 v_border_color;
flat in vec4 v_shadow_color;
flat in vec2 v_shadow_off;
uniform sampler2D u_tex0;
out vec4 frag_color;

float sd_box(vec2 p, vec2 half_size, float r) {
    r = min(r, min(half_size.x, half_size.y));
    vec2 q = abs(p) - half_size + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

vec4 box_color() {
    // Outer edge, then the inner edge moved in by each side's border width.
    float outer = sd_box(v_local, v_half, v_radius);
    vec2 inner_half = max(v_half - vec2(v_border.y + v_border.z, v_border.x + v_border.w) * 0.5, vec2(0.0));
    vec2 inner_centre = vec2(v_border.y - v_border.z, v_border.x - v_border.w) * 0.5;
    float min_border = min(min(v_border.x, v_border.y), min(v_border.z, v_border.w));
    float inner = sd_box(v_local - inner_centre, inner_half, max(v_radius - min_border, 0.0));
    float outer_cov = clamp(0.5 - outer, 0.0, 1.0);
    float inner_cov = clamp(0.5 - inner, 0.0, 1.0);
    bool has_border = max(max(v_border.x, v_border.y), max(v_border.z, v_border.w)) > 0.0;
    if (!has_border) inner_cov = outer_cov;
    vec4 fill = v_color;
    vec4 premul = vec4(fill.rgb * fill.a, fill.a) * inner_cov
                + vec4(v_border_color.rgb * v_border_color.a, v_border_color.a) * max(outer_cov - inner_cov, 0.0);
    if (v_shadow_size > 0.0 && v_shadow_color.a > 0.0) {
        float ds = sd_box(v_local - v_shadow_off, v_half, v_radius);
        float t = clamp((ds + v_shadow_size * 0.35) / (v_shadow_size * 1.35), 0.0, 1.0);
        float a = v_shadow_color.a * (1.0 - t) * (1.0 - t);
        premul += vec4(v_shadow_color.rgb * a, a) * (1.0 - premul.a);
    }
    return premul;
}

void main() {
    vec4 premul;
#if QUAD_BOXES
    premul = box_color();
    {
#else
    if (v_mode == 2) {
        premul = vec4(v_color.rgb * v_color.a, v_color.a);
    } else {
        vec4 c = texture(u_tex0, v_uv) * v_color;
        premul = vec4(c.rgb * c.a, c.a);
#endif
    }
    frag_color = premul;
}
)";

constexpr const char* EFFECT_VS = R"(#version 330 core
layout(location = 0) in vec4 a_pos_uv;
layout(location = 1) in vec4 a_color;
uniform vec2 u_view;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_pos_uv.x / u_view.x * 2.0 - 1.0, 1.0 - a_pos_uv.y / u_view.y * 2.0, 0.0, 1.0);
    v_uv = a_pos_uv.zw;
    v_color = a_color;
}
)";

constexpr const char* PASSTHROUGH_FS = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 veldar_uv_rect;
uniform float veldar_from_capture;
out vec4 frag_color;
void main() {
    vec4 c = texture(u_texture, veldar_uv_rect.xy + v_uv * veldar_uv_rect.zw);
    if (veldar_from_capture > 0.5) c = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);  // premultiplied capture
    frag_color = c * v_color;
}
)";

GLuint compile(GLenum type, const char* desktop_src, const std::string& what) {
    const std::string source = glsl_for_context(desktop_src);
    const char* src = source.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader %s: %s\n", what.c_str(), log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, const std::string& what) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader %s: %s\n", what.c_str(), log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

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

struct QuadProgram {
    GLuint program = 0;
    GLint loc_view = -1, loc_flip = -1, loc_uv_scale = -1;
};

void set4(float* d, float a, float b, float c, float e) { d[0] = a, d[1] = b, d[2] = c, d[3] = e; }
void set4(float* d, const Color& c) { d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a; }

// Quads that are not boxes leave the box fields unread, but a capture's
// signature covers whole vertices, so they must not carry a stale box.
void clear_box_fields(Vertex& v) {
    const std::size_t from = offsetof(Vertex, local_half);
    std::memset(reinterpret_cast<char*>(&v) + from, 0, sizeof(Vertex) - from);
}

// Lets go of an effect's capture textures; the next capture makes new ones.
void release_captures(ShaderEffect::GpuState& s) {
    for (int i = 0; i < 2; ++i) {
        if (s.fbo[i]) glDeleteFramebuffers(1, &s.fbo[i]);
        if (s.tex[i]) glDeleteTextures(1, &s.tex[i]);
        s.fbo[i] = s.tex[i] = 0;
        s.w[i] = s.h[i] = 0;
        s.frame[i] = s.signature[i] = 0;
    }
    s.latest = -1;
}

void delete_gpu_state(ShaderEffect::GpuState* s) {
    if (!s) return;
    release_captures(*s);
    delete s;
}

}  // namespace

struct Renderer::Impl {
    QuadProgram textured, boxes;
    GLuint ibo = 0;
    GLuint atlas_tex = 0;
    int atlas_height = 0;  // of the texture, which follows the atlas's growth
    GLuint passthrough = 0;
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
        int kind = BATCH_NONE;  // or ITEM_EFFECT
        GLuint texture = 0;     // 0: none chosen yet (plain rectangles only)
        int blend = 0;
        bool clipped = false;
        Clip clip{0, 0, 0, 0};
        std::vector<Vertex> vertices;  // 4 a quad
        std::vector<Rect2> bounds;     // each quad's device rectangle
        Rect2 area;                    // all of them
        ShaderEffect* effect = nullptr;  // ITEM_EFFECT: drawn with its parameters
        Vec2 effect_size;
        float effect_uv[4] = {0, 0, 1, 1};  // ITEM_EFFECT: the part of the texture it reads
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

    // Effect capture.
    bool capturing = false;
    ShaderEffect* effect = nullptr;
    Transform2D capture_map;          // node global → target pixels
    Rect2 effect_rect;
    Transform2D effect_xf;
    Color effect_modulate;
    int effect_blend = 0;
    std::vector<Clip> saved_clips;

    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> halves[2];  // a large picture on its way down to its drawn size
    std::vector<std::uint8_t> last_frame;
    int last_w = 0, last_h = 0;
};

Renderer::Renderer() : impl_(new Impl) {
    // GL objects go only while the context is current, so the signal just marks them.
    impl_->follow_assets =
        ResourceFS::instance().assets_changed.connect([m = impl_] { m->effect_programs_stale = true; });
}

Renderer::~Renderer() {
    if (impl_->textured.program) {
        glDeleteProgram(impl_->textured.program);
        glDeleteProgram(impl_->boxes.program);
        glDeleteBuffers(1, &impl_->ibo);
        for (auto& b : impl_->pool) {
            glDeleteBuffers(1, &b.vbo);
            glDeleteVertexArrays(1, &b.vao);
        }
        glDeleteTextures(1, &impl_->atlas_tex);
        for (auto& [name, p] : impl_->effect_programs)
            if (p) glDeleteProgram(p);
        if (impl_->passthrough) glDeleteProgram(impl_->passthrough);
    }
    delete impl_;
}

bool Renderer::init() {
    Impl& m = *impl_;
    for (const bool boxes : {false, true}) {
        QuadProgram& q = boxes ? m.boxes : m.textured;
        const std::string fs = std::string("#version 330 core\n#define QUAD_BOXES ") + (boxes ? "1" : "0") + QUAD_FS;
        q.program = link(QUAD_VS, fs.c_str(), boxes ? "quad boxes" : "quad");
        if (!q.program) return false;
        q.loc_view = glGetUniformLocation(q.program, "u_view");
        q.loc_flip = glGetUniformLocation(q.program, "u_flip_y");
        q.loc_uv_scale = glGetUniformLocation(q.program, "u_uv_scale");
        glUseProgram(q.program);
        glUniform1i(glGetUniformLocation(q.program, "u_tex0"), 0);
    }
    m.passthrough = link(EFFECT_VS, PASSTHROUGH_FS, "passthrough");
    if (!m.passthrough) return false;

    std::vector<GLuint> idx(static_cast<std::size_t>(MAX_QUADS) * 6);
    for (GLuint q = 0; q < MAX_QUADS; ++q) {
        const GLuint b = q * 4;
        const GLuint tri[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        std::copy(tri, tri + 6, idx.begin() + static_cast<std::ptrdiff_t>(q) * 6);
    }
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)), idx.data(), GL_STATIC_DRAW);
    m.pool.reserve(64);

    glGenTextures(1, &m.atlas_tex);
    glBindTexture(GL_TEXTURE_2D, m.atlas_tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The whole atlas goes up at the first batch; later ones send only the rows that changed.
    m.atlas_height = 0;

    // Items with a little storage each, about a busy frame's worth (under a
    // megabyte), so the first frames of a screen do not allocate their batches.
    m.items.reserve(128);
    m.items.resize(64);
    for (Impl::Item& it : m.items) {
        it.vertices.reserve(32 * 4);
        it.bounds.reserve(32);
    }
    m.clips.reserve(16);
    return glGetError() == GL_NO_ERROR;
}

// 2. Batching ---------------------------------------------------------------------

namespace {

void apply_blend(int blend) {
    glEnable(GL_BLEND);
    if (blend == 1) glBlendFunc(GL_ONE, GL_ONE);
    else glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

static void upload_atlas(Renderer::Impl& m, RenderStats& stats) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    if (m.atlas_height != atlas.height()) {
        ++stats.atlas_uploads;
        glBindTexture(GL_TEXTURE_2D, m.atlas_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlyphAtlas::WIDTH, atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     atlas.pixels().data());
        m.atlas_height = atlas.height();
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
static void upload_quads(Renderer::Impl& m, int quads, const Vertex* from) {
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

// Word-wise FNV-style mixing; the signature of a capture, not a security hash.
static std::uint64_t mix_bytes(std::uint64_t h, const void* data, std::size_t bytes) {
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

static std::uint64_t mix_word(std::uint64_t h, std::uint64_t w) { return mix_bytes(h, &w, sizeof w); }

static void draw_batch(Renderer::Impl& m, RenderStats& stats, const Vertex* vertices, int quads, int kind,
                       GLuint texture, int blend, bool flip) {
    upload_atlas(m, stats);
    const QuadProgram& q = kind == BATCH_BOXES ? m.boxes : m.textured;
    glUseProgram(q.program);
    glUniform2f(q.loc_view, static_cast<float>(m.view_w), static_cast<float>(m.view_h));
    glUniform1f(q.loc_flip, flip ? -1.0f : 1.0f);
    if (texture == m.atlas_tex)
        glUniform2f(q.loc_uv_scale, 1.0f / static_cast<float>(GlyphAtlas::WIDTH), 1.0f / static_cast<float>(m.atlas_height));
    else
        glUniform2f(q.loc_uv_scale, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    apply_blend(blend);
    upload_quads(m, quads, vertices);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    ++stats.draw_calls;
    stats.quads += quads;
}

static Renderer::Impl::Item& new_item(Renderer::Impl& m, int kind, GLuint texture) {
    if (m.item_count == m.items.size()) m.items.emplace_back();
    Renderer::Impl::Item& it = m.items[m.item_count++];
    it.kind = kind;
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

static bool joins(const Renderer::Impl& m, const Renderer::Impl::Item& it, int kind, GLuint texture) {
    if (it.kind != kind || it.blend != m.blend || it.quads() >= MAX_QUADS) return false;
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

static Rect2 bounds_of(const Vec2 (&p)[4]) {
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Vec2& q : p) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

static void grow(Renderer::Impl::Item& it, const Rect2& r) {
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

static void make_room(Renderer::Impl& m, Renderer::Impl::Item& it) {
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

// Room for one quad with corners p (device pixels) in an item of its kind
// (and texture; 0 for any).
static Vertex* add_quad(Renderer::Impl& m, int kind, GLuint texture, const Vec2 (&p)[4]) {
    const Rect2 r = bounds_of(p);
    Renderer::Impl::Item* target = nullptr;
    const std::size_t lowest = std::max(m.item_floor, m.item_count > MAX_ITEMS_BACK ? m.item_count - MAX_ITEMS_BACK : 0);
    for (std::size_t i = m.item_count; i > lowest; --i) {
        Renderer::Impl::Item& it = m.items[i - 1];
        if (joins(m, it, kind, texture)) {
            target = &it;
            break;
        }
        // Additive drawing adds up in any order: an additive quad may pass
        // the additive batches it overlaps (sparks of several textures).
        if (overlaps(it, r) && !(m.blend == 1 && it.blend == 1 && it.kind != ITEM_EFFECT)) break;
    }
    if (!target) target = &new_item(m, kind, texture);
    if (texture) target->texture = texture;
    make_room(m, *target);
    grow(*target, r);
    target->vertices.resize(target->vertices.size() + 4);
    return &target->vertices[target->vertices.size() - 4];
}

static void draw_items(Renderer::Impl& m, RenderStats& stats, std::size_t first, bool flip);

// Draws the main pass's items so far (a capture's wait for end_effect).
static void flush(Renderer::Impl& m, RenderStats& stats) {
    if (m.capturing || m.item_count == 0) return;
    draw_items(m, stats, 0, false);
    m.item_count = 0;
}

// Device transform of the current node: logical local → target pixels.
static Transform2D device_xf(const Renderer::Impl& m, const Transform2D& t, float scale) {
    if (m.capturing) return m.capture_map * t;
    return Transform2D::scaling({scale, scale}) * t;
}

void Renderer::set_blend(int mode) { impl_->blend = mode; }

void Renderer::begin_frame(int pixel_w, int pixel_h, float scale, double time, Color clear) {
    Impl& m = *impl_;
    stats_ = {};
    scale_ = scale;
    m.frame_w = m.view_w = pixel_w;
    m.frame_h = m.view_h = pixel_h;
    m.time = time;
    m.clips.clear();
    m.blend = 0;
    m.pool_next = 0;
    m.item_count = 0;
    m.item_floor = 0;
    ++m.frame_no;
    if (auto& dead = Image::orphaned_textures(); !dead.empty()) {
        glDeleteTextures(static_cast<GLsizei>(dead.size()), dead.data());
        dead.clear();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixel_w, pixel_h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    transform_ = {};
    modulate_ = Color::white();
}

void Renderer::end_frame() {
    flush(*impl_, stats_);
    glDisable(GL_SCISSOR_TEST);
}

// 3. Drawing ---------------------------------------------------------------------------

static void emit_textured(Renderer::Impl& m, const Transform2D& dx, Rect2 r, Rect2 uv, GLuint tex,
                          Color c) {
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

void Renderer::draw_box(Rect2 rect, const BoxStyle& style) {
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
    // The quad reaches out far enough for the shadow and one pixel of smoothing.
    const float reach = (wants_shadow ? style.shadow_size + std::max(std::abs(style.shadow_offset.x), std::abs(style.shadow_offset.y)) : 0) + 1.5f / s;
    const Rect2 q = rect.grown(reach);
    const Vec2 centre = rect.center();
    const Vec2 corners[4] = {q.position, {q.end().x, q.position.y}, {q.position.x, q.end().y}, q.end()};
    const Vec2 device[4] = {dx.apply(corners[0]), dx.apply(corners[1]), dx.apply(corners[2]), dx.apply(corners[3])};
    Vertex* v = add_quad(m, BATCH_BOXES, 0, device);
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
}

// Where an image's pixels are: a texture and the part of it that holds them.
struct TextureRegion {
    GLuint texture = 0;
    Rect2 uv{0, 0, 1, 1};
};

// Pictures of more pixels than this go to the GPU at the size they are drawn.
constexpr long LARGE_IMAGE_PIXELS = 512L * 512L;

// Halves w×h RGBA pixels by averaging each 2×2 block (an odd last row or
// column folds into its neighbour), as the GPU's own mipmaps would.
static void halve(const std::uint8_t* src, int w, int h, std::vector<std::uint8_t>& out) {
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    const int dx = w > 1 ? 4 : 0;  // a side of 1 pixel averages with itself
    const std::size_t dy = h > 1 ? static_cast<std::size_t>(w) * 4 : 0;
    out.resize(static_cast<std::size_t>(hw) * hh * 4);
    for (int y = 0; y < hh; ++y) {
        const std::uint8_t* r0 = src + static_cast<std::size_t>(h > 1 ? 2 * y : y) * w * 4;
        const std::uint8_t* r1 = r0 + dy;
        std::uint8_t* d = &out[static_cast<std::size_t>(y) * hw * 4];
        for (int x = 0; x < hw; ++x)
            for (int c = 0; c < 4; ++c) {
                const int i = (w > 1 ? x * 8 : x * 4) + c;
                d[x * 4 + c] = static_cast<std::uint8_t>((r0[i] + r0[i + dx] + r1[i] + r1[i + dx] + 2) / 4);
            }
    }
}

// `want_w`×`want_h`: the device pixels the whole picture covers at its laid-out size.
static TextureRegion raster_texture(Renderer::Impl& m, RenderStats& stats, Image& img, int want_w, int want_h) {
    const int natural_w = static_cast<int>(img.size().x), natural_h = static_cast<int>(img.size().y);
    if (img.gl_texture && (want_w > img.gl_width || want_h > img.gl_height) &&
        (img.gl_width < natural_w || img.gl_height < natural_h) && img.reload_pixels()) {
        // Drawn larger than the reduced copy (a larger window): from the file again.
        Image::orphaned_textures().push_back(img.gl_texture);
        img.gl_texture = 0;
    }
    if (!img.gl_texture && img.pixels()) {
        const std::uint8_t* src = img.pixels();
        int w = natural_w, h = natural_h;
        std::vector<std::uint8_t>* from = nullptr;  // the scratch holding src, if any
        if (img.can_reload() && static_cast<long>(w) * h > LARGE_IMAGE_PIXELS) {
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, src);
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
            glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level_px);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        img.gl_texture = t;
        img.gl_width = w;
        img.gl_height = h;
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
static int size_step_up(int px) {
    const float step = std::exp2(std::ceil(std::log2(static_cast<float>(std::max(px, 1))) * 8.0f) / 8.0f);
    return std::min(4096, static_cast<int>(std::ceil(step)));
}

static TextureRegion vector_texture(Renderer::Impl& m, RenderStats& stats, Image& img, int want_w, int want_h) {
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

// 4. Clipping and effects -------------------------------------------------------------

// Clips are device rectangles with y down; a capture is drawn flipped.
static void apply_scissor(const Renderer::Impl& m, const Renderer::Impl::Item& it, bool flip) {
    if (!it.clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const auto& c = it.clip;
    glEnable(GL_SCISSOR_TEST);
    glScissor(c.x, flip ? c.y : m.view_h - c.y - c.h, std::max(0, c.w), std::max(0, c.h));
}

void Renderer::push_clip(Rect2 r) {
    Impl& m = *impl_;
    const Transform2D dx = device_xf(m, transform_, scale_);
    const Vec2 p[4] = {dx.apply(r.position), dx.apply({r.end().x, r.position.y}), dx.apply({r.position.x, r.end().y}), dx.apply(r.end())};
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Vec2& q : p) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    Impl::Clip c{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1 - std::floor(x0))),
                 static_cast<int>(std::ceil(y1 - std::floor(y0)))};
    if (!m.clips.empty()) {
        const auto& o = m.clips.back();
        const int nx0 = std::max(c.x, o.x), ny0 = std::max(c.y, o.y);
        const int nx1 = std::min(c.x + c.w, o.x + o.w), ny1 = std::min(c.y + c.h, o.y + o.h);
        c = {nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
    }
    m.clips.push_back(c);
}

void Renderer::pop_clip() {
    Impl& m = *impl_;
    if (!m.clips.empty()) m.clips.pop_back();
}

// Captures hold premultiplied alpha (so a capture of several quads blends
// right); effects are written for straight alpha, so their texture reads are
// wrapped to divide it out. The wrap also maps the effect's 0..1 coordinates
// onto the part of a picture it reads when there is no capture.
static std::string effect_source(const std::string& src) {
    static const char* const WRAP =
        "uniform vec4 veldar_uv_rect;\n"
        "uniform float veldar_from_capture;\n"
        "vec4 veldar_straight(vec4 c) { return veldar_from_capture > 0.5 ? (c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0)) : c; }\n"
        "#define texture(s, p) veldar_straight(texture(s, veldar_uv_rect.xy + (p) * veldar_uv_rect.zw))\n";
    const std::size_t version = src.find("#version");
    if (version == std::string::npos) return std::string("#version 330 core\n") + WRAP + src;
    const std::size_t eol = src.find('\n', version);
    if (eol == std::string::npos) return src;
    return src.substr(0, eol + 1) + WRAP + "#line 2\n" + src.substr(eol + 1);
}

static GLuint effect_program(Renderer::Impl& m, RenderStats& stats, ShaderEffect& e) {
    if (m.effect_programs_stale) {
        for (auto& [name, p] : m.effect_programs)
            if (p) glDeleteProgram(p);
        m.effect_programs.clear();
        m.effect_programs_stale = false;
    }
    auto it = m.effect_programs.find(e.name());
    if (it != m.effect_programs.end()) return it->second;
    const std::string source = effect_source(e.source());
    ++stats.programs_built;
    const GLuint p = link(EFFECT_VS, source.c_str(), e.name());
    m.effect_programs[e.name()] = p;
    return p;
}

void Renderer::begin_effect(ShaderEffect& effect, Rect2 rect) {
    Impl& m = *impl_;
    if (m.capturing) return;  // effects do not nest: the inner element draws plainly
    const Transform2D dx = device_xf(m, transform_, scale_);
    float s = std::max(1e-3f, dx.uniform_scale());
    // An element being scaled is captured at steps of an eighth of an octave
    // (rounded up), so its capture is not remade at a new size every frame.
    if (std::abs(s - scale_) > 1e-3f) s = std::exp2(std::ceil(std::log2(s) * 8.0f) / 8.0f);
    const int w = std::clamp(static_cast<int>(std::ceil(rect.size.x * s)), 1, 4096);
    const int h = std::clamp(static_cast<int>(std::ceil(rect.size.y * s)), 1, 4096);

    if (!effect.gpu()) effect.set_gpu({new ShaderEffect::GpuState, &delete_gpu_state});
    m.item_floor = m.item_count;
    m.capture_w = w;
    m.capture_h = h;

    m.capturing = true;
    m.effect = &effect;
    m.effect_rect = rect;
    m.effect_xf = transform_;
    m.effect_modulate = modulate_;
    m.effect_blend = m.blend;
    m.saved_clips.swap(m.clips);
    m.clips.clear();
    m.view_w = w;
    m.view_h = h;
    m.capture_map = Transform2D::scaling({static_cast<float>(w) / std::max(rect.size.x, 1e-3f), static_cast<float>(h) / std::max(rect.size.y, 1e-3f)}) *
                    Transform2D::translation(-rect.position) * transform_.inverse();
    modulate_.a = 1;
    effect.gpu()->shadows.clear();
}

// The recorded drawing as one picture, when it is a single untinted,
// unrotated quad of an image's texture over the whole target: the part of
// the texture that covers the target goes to `uv` (x, y, w, h).
static bool single_picture(const Renderer::Impl& m, const ShaderEffect::GpuState& g, float uv[4]) {
    if (m.item_count != m.item_floor + 1 || !g.shadows.empty()) return false;
    const Renderer::Impl::Item& it = m.items[m.item_floor];
    if (it.kind != BATCH_TEXTURED || it.texture == 0 || it.texture == m.atlas_tex || it.blend != 0 || it.clipped ||
        it.vertices.size() != 4)
        return false;
    const Vertex* v = it.vertices.data();
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            if (std::abs(v[i].color[c] - 1.0f) > 1e-4f) return false;
    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    const auto same = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    const float x0 = v[0].pos_uv[0], y0 = v[0].pos_uv[1], x1 = v[3].pos_uv[0], y1 = v[3].pos_uv[1];
    if (!same(v[1].pos_uv[0], x1) || !same(v[1].pos_uv[1], y0) || !same(v[2].pos_uv[0], x0) || !same(v[2].pos_uv[1], y1) ||
        !same(v[1].pos_uv[2], v[3].pos_uv[2]) || !same(v[1].pos_uv[3], v[0].pos_uv[3]) ||
        !same(v[2].pos_uv[2], v[0].pos_uv[2]) || !same(v[2].pos_uv[3], v[3].pos_uv[3]))
        return false;
    const float w = static_cast<float>(m.capture_w), h = static_cast<float>(m.capture_h);
    if (x1 - x0 < 1 || y1 - y0 < 1 || x0 > 0.5f || y0 > 0.5f || x1 < w - 0.5f || y1 < h - 0.5f) return false;
    const float du = (v[3].pos_uv[2] - v[0].pos_uv[2]) / (x1 - x0), dv = (v[3].pos_uv[3] - v[0].pos_uv[3]) / (y1 - y0);
    uv[0] = v[0].pos_uv[2] - x0 * du;
    uv[1] = v[0].pos_uv[3] - y0 * dv;
    uv[2] = w * du;
    uv[3] = h * dv;
    return true;
}

// Draws the recorded capture into a texture, unless the capture on hand
// already shows exactly this, or the element is one picture read in place.
static void finish_capture(Renderer::Impl& m, RenderStats& stats, ShaderEffect::GpuState& g) {
    const int w = m.capture_w, h = m.capture_h;
    if (single_picture(m, g, g.direct_uv)) {
        g.direct = m.items[m.item_floor].texture;
        g.direct_frame = m.frame_no;
        // Capture textures from an earlier look of the element are not needed now.
        release_captures(g);
        return;
    }
    std::uint64_t sig = 0xCBF29CE484222325ull;
    for (std::size_t i = m.item_floor; i < m.item_count; ++i) {
        const Renderer::Impl::Item& it = m.items[i];
        sig = mix_bytes(sig, it.vertices.data(), it.vertices.size() * sizeof(Vertex));
        sig = mix_word(sig, (static_cast<std::uint64_t>(it.texture) << 16) | (static_cast<std::uint64_t>(it.kind) << 8) |
                                static_cast<std::uint64_t>(it.blend));
        if (it.clipped) sig = mix_bytes(sig, &it.clip, sizeof it.clip);
        sig = mix_word(sig, m.birth_of(it.texture));
    }
    sig = mix_word(sig, (static_cast<std::uint64_t>(w) << 32) | static_cast<std::uint32_t>(h));
    sig = mix_word(sig, GlyphAtlas::instance().generation());
    // Either capture on hand may show exactly this: an element that swings
    // between two looks (a beat crossing a size step and back) keeps both.
    for (const int s : {g.latest, g.latest ^ 1}) {
        if (s < 0 || g.frame[s] == 0 || g.signature[s] != sig || g.w[s] != w || g.h[s] != h) continue;
        g.latest = s;
        g.frame[s] = m.frame_no;
        return;
    }
    const int slot = g.latest == 0 ? 1 : 0;
    if (!g.fbo[slot] || g.w[slot] != w || g.h[slot] != h) {
        if (!g.tex[slot]) glGenTextures(1, &g.tex[slot]);
        glBindTexture(GL_TEXTURE_2D, g.tex[slot]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!g.fbo[slot]) glGenFramebuffers(1, &g.fbo[slot]);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo[slot]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex[slot], 0);
        g.w[slot] = w;
        g.h[slot] = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo[slot]);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    m.view_w = w;
    m.view_h = h;
    draw_items(m, stats, m.item_floor, true);
    g.latest = slot;
    g.frame[slot] = m.frame_no;
    g.signature[slot] = sig;
    ++stats.captures_drawn;
}

void Renderer::end_effect() {
    Impl& m = *impl_;
    if (!m.capturing) return;
    finish_capture(m, stats_, *m.effect->gpu());
    m.item_count = m.item_floor;
    m.item_floor = 0;
    m.capturing = false;
    m.effect = nullptr;
    m.view_w = m.frame_w;
    m.view_h = m.frame_h;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m.frame_w, m.frame_h);
    m.clips.swap(m.saved_clips);
    transform_ = m.effect_xf;
    modulate_ = m.effect_modulate;
    m.blend = m.effect_blend;
}

void Renderer::draw_effect(ShaderEffect& e, Rect2 r) {
    Impl& m = *impl_;
    ShaderEffect::GpuState* gs = e.gpu();
    if (m.capturing || !gs) return;
    ShaderEffect::GpuState& g = *gs;
    const bool direct = g.direct_frame == m.frame_no && g.direct != 0;
    if (!direct && (g.latest < 0 || g.frame[g.latest] != m.frame_no)) return;
    const int older = g.latest ^ 1;
    // The previous frame's capture serves while its shape matches (an element
    // scaled by a step shows last frame's capture at its new size), so the
    // pass never waits for a capture made this frame.
    const auto same_shape = [&] {
        const float a_old = static_cast<float>(g.w[older]) / static_cast<float>(std::max(1, g.h[older]));
        const float a_new = static_cast<float>(g.w[g.latest]) / static_cast<float>(std::max(1, g.h[g.latest]));
        return std::abs(a_old - a_new) <= 0.02f * a_new;
    };
    const bool use_older = !direct && g.frame[older] + 1 == m.frame_no && g.w[older] > 0 && same_shape();
    const int read = use_older ? older : g.latest;
    const Transform2D xf = transform_;
    const Color mod = modulate_;
    for (const auto& sh : g.shadows) {
        // Only the shadow: the box itself arrives through the effect.
        BoxStyle only = sh.style;
        only.bg = Color::transparent();
        only.border_color = Color::transparent();
        transform_ = sh.xf;
        modulate_ = mod;
        draw_box(sh.rect, only);
    }
    transform_ = xf;
    modulate_ = mod;

    if (!g.program_looked_up) {
        g.program = effect_program(m, stats_, e);
        g.program_looked_up = true;
        const GLuint p = g.program ? g.program : m.passthrough;
        g.loc_texture = glGetUniformLocation(p, "u_texture");
        g.loc_time = glGetUniformLocation(p, "u_time");
        g.loc_size = glGetUniformLocation(p, "u_size");
        g.loc_view = glGetUniformLocation(p, "u_view");
        g.loc_uv_rect = glGetUniformLocation(p, "veldar_uv_rect");
        g.loc_from_capture = glGetUniformLocation(p, "veldar_from_capture");
        for (auto& param : e.mutable_params()) param.location = -2;
    }

    // The capture was drawn flipped, so v_uv runs 0..1 from the top-left.
    const Transform2D dx = Transform2D::scaling({scale_, scale_}) * transform_;
    const Vec2 p[4] = {dx.apply(r.position), dx.apply({r.end().x, r.position.y}), dx.apply({r.position.x, r.end().y}), dx.apply(r.end())};
    Impl::Item& it = new_item(m, ITEM_EFFECT, direct ? g.direct : g.tex[read]);
    it.effect = &e;
    it.effect_size = r.size;
    it.effect_from_capture = !direct;
    for (int i = 0; i < 4; ++i) it.effect_uv[i] = direct ? g.direct_uv[i] : (i < 2 ? 0.0f : 1.0f);
    make_room(m, it);
    grow(it, bounds_of(p));
    it.vertices.resize(4);
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        Vertex& v = it.vertices[static_cast<std::size_t>(i)];
        v = {};
        set4(v.pos_uv, p[i].x, p[i].y, uv[i][0], uv[i][1]);
        set4(v.color, 1, 1, 1, modulate_.a);
    }
}

// One effect pass: the element's capture through its shader.
static void draw_effect_item(Renderer::Impl& m, RenderStats& stats, const Renderer::Impl::Item& it) {
    ShaderEffect& e = *it.effect;
    ShaderEffect::GpuState& g = *e.gpu();
    const GLuint prog = g.program ? g.program : m.passthrough;
    glUseProgram(prog);
    glUniform2f(g.loc_view, static_cast<float>(m.frame_w), static_cast<float>(m.frame_h));
    glUniform1i(g.loc_texture, 0);
    if (g.loc_time >= 0) glUniform1f(g.loc_time, static_cast<float>(m.time));
    if (g.loc_size >= 0) glUniform2f(g.loc_size, it.effect_size.x, it.effect_size.y);
    if (g.loc_uv_rect >= 0) glUniform4f(g.loc_uv_rect, it.effect_uv[0], it.effect_uv[1], it.effect_uv[2], it.effect_uv[3]);
    if (g.loc_from_capture >= 0) glUniform1f(g.loc_from_capture, it.effect_from_capture ? 1.0f : 0.0f);
    for (auto& param : e.mutable_params()) {
        if (param.location == -2) param.location = glGetUniformLocation(prog, param.name.c_str());
        if (param.location < 0) continue;
        switch (param.type) {
        case ShaderEffect::Type::Float: glUniform1f(param.location, param.v[0]); break;
        case ShaderEffect::Type::Vec2: glUniform2f(param.location, param.v[0], param.v[1]); break;
        case ShaderEffect::Type::Vec4: glUniform4f(param.location, param.v[0], param.v[1], param.v[2], param.v[3]); break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it.texture);
    glEnable(GL_BLEND);
    if (it.blend == 1) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    upload_quads(m, 1, it.vertices.data());
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats.draw_calls;
    ++stats.quads;
}

static void draw_items(Renderer::Impl& m, RenderStats& stats, std::size_t first, bool flip) {
    for (std::size_t i = first; i < m.item_count; ++i) {
        const Renderer::Impl::Item& it = m.items[i];
        if (it.vertices.empty()) continue;
        apply_scissor(m, it, flip);
        if (it.kind == ITEM_EFFECT) draw_effect_item(m, stats, it);
        else draw_batch(m, stats, it.vertices.data(), it.quads(), it.kind, it.texture, it.blend, flip);
    }
    glDisable(GL_SCISSOR_TEST);
}

// 5. Read-back ------------------------------------------------------------------------

bool Renderer::read_pixels(int& w, int& h, std::vector<std::uint8_t>& rgba) {
    Impl& m = *impl_;
    flush(m, stats_);
    w = m.frame_w;
    h = m.frame_h;
    if (w <= 0 || h <= 0) return false;
    m.scratch.resize(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m.scratch.data());
    rgba.resize(m.scratch.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(m.scratch.data() + static_cast<std::size_t>(h - 1 - y) * row, row, rgba.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

bool Renderer::save_png(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    if (!read_pixels(w, h, px)) return false;
    return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

}  // namespace veldar
