// Clipping and shader effects: an element with an effect is recorded as a
// capture, drawn into a texture only when it changed, then the effect's pass
// draws that texture (or the element's one picture) through its shader.

#include <algorithm>
#include <cmath>
#include <regex>

#include "platform/render/RendererState.h"

namespace veldar {

using namespace render;

namespace {

// Lets go of one capture slot's texture; the next capture into it makes a new one.
void release_capture(ShaderEffect::GpuState& s, int i) {
    if (s.fbo[i]) glDeleteFramebuffers(1, &s.fbo[i]);
    if (s.tex[i]) glDeleteTextures(1, &s.tex[i]);
    s.fbo[i] = s.tex[i] = 0;
    s.w[i] = s.h[i] = 0;
    s.frame[i] = s.signature[i] = 0;
}

// Lets go of an effect's capture textures; the next capture makes new ones.
void release_captures(ShaderEffect::GpuState& s) {
    for (int i = 0; i < 2; ++i) release_capture(s, i);
    s.latest = -1;
}

// A second look unused this long is not swinging back: its texture goes.
constexpr std::uint64_t IDLE_CAPTURE_FRAMES = 120;

// The shader with each float uniform named in `off` declared as the constant
// 0 instead, so the compiler drops what it switches on.
std::string without_switches(std::string src, const std::vector<std::string>& off) {
    for (const std::string& name : off) {
        const std::regex declaration("uniform\\s+float\\s+" + name + "\\s*;");
        src = std::regex_replace(src, declaration, "const float " + name + " = 0.0;", std::regex_constants::format_first_only);
    }
    return src;
}

// Captures hold premultiplied alpha (so a capture of several quads blends
// right); effects are written for straight alpha, so their texture reads are
// wrapped to divide it out. The wrap also maps the effect's 0..1 coordinates
// onto the part of a picture it reads when there is no capture, and tints it
// as the picture was drawn. Each way has its own program: a choice made per
// pixel costs a software rasteriser both ways, a division included, which is
// most of a plain pass.
//
// The effect's main runs inside one of ours that clamps what it wrote (which
// a target clamps anyway). A shader that only scales a colour it was given
// would otherwise qualify for a software rasteriser's fast path for plain
// pictures, which draws such a shader wrongly.
std::string effect_source(const std::string& src, bool from_capture) {
    static const char* const READ_CAPTURE =
        "vec4 veldar_straight(vec4 c) { return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0); }\n";
    static const char* const READ_PICTURE = "vec4 veldar_straight(vec4 c) { return c * veldar_tint; }\n";
    const std::string wrap = std::string("uniform vec4 veldar_uv_rect;\nuniform vec4 veldar_tint;\n") +
                             (from_capture ? READ_CAPTURE : READ_PICTURE) +
                             "#define texture(s, p) veldar_straight(texture(s, veldar_uv_rect.xy + (p) * veldar_uv_rect.zw))\n"
                             "#define main veldar_effect_main\n";
    static const char* const OUTER_MAIN =
        "\n#undef main\nvoid main() {\n    veldar_effect_main();\n    frag_color = max(frag_color, vec4(0.0));\n}\n";
    const std::size_t version = src.find("#version");
    if (version == std::string::npos) return "#version 330 core\n" + wrap + src + OUTER_MAIN;
    const std::size_t eol = src.find('\n', version);
    if (eol == std::string::npos) return src;
    return src.substr(0, eol + 1) + wrap + "#line 2\n" + src.substr(eol + 1) + OUTER_MAIN;
}

GLuint effect_program(Renderer::Impl& m, RenderStats& stats, ShaderEffect& e, bool from_capture, std::uint32_t off) {
    if (m.effect_programs_stale) {
        for (auto& [name, p] : m.effect_programs)
            if (p) glDeleteProgram(p);
        m.effect_programs.clear();
        m.effect_programs_stale = false;
        m.records_valid = false;  // a new program may take an old one's name
    }
    std::string key = e.name() + (from_capture ? " (capture)" : " (picture)");
    std::vector<std::string> switched_off;
    for (std::size_t i = 0; i < e.switches().size(); ++i)
        if (off & (1u << i)) {
            switched_off.push_back(e.switches()[i]);
            key += " -" + e.switches()[i];
        }
    auto it = m.effect_programs.find(key);
    if (it != m.effect_programs.end()) return it->second;
    const std::string source = effect_source(without_switches(e.source(), switched_off), from_capture);
    ++stats.programs_built;
    const GLuint p = link_effect_program(source, e.name());
    m.effect_programs[key] = p;
    return p;
}

// The recorded drawing as one picture, when it is a single untinted,
// unrotated quad of an image's texture (or of an icon in the glyph atlas)
// over the whole target: the part of the texture that covers the target goes
// to `uv` (x, y, w, h; in atlas pixels for the atlas, which may grow before
// the pass draws).
bool single_picture(const Renderer::Impl& m, const ShaderEffect::GpuState& g, float uv[4], float tint[4]) {
    if (m.item_count != m.item_floor + 1 || !g.shadows.empty()) return false;
    const Renderer::Impl::Item& it = m.items[m.item_floor];
    if (it.kind != BATCH_TEXTURED || it.texture == 0 || it.blend != 0 || it.clipped || it.vertices.size() != 4)
        return false;
    const Vertex* v = it.vertices.data();
    for (int i = 1; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            if (std::abs(v[i].color[c] - v[0].color[c]) > 1e-4f) return false;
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
    for (int c = 0; c < 4; ++c) tint[c] = v[0].color[c];
    return true;
}

// Draws the recorded capture into a texture, unless the capture on hand
// already shows exactly this, or the element is one picture read in place.
void finish_capture(Renderer::Impl& m, RenderStats& stats, ShaderEffect::GpuState& g) {
    const int w = m.capture_w, h = m.capture_h;
    if (single_picture(m, g, g.direct_uv, g.direct_tint)) {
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
        const int other = s ^ 1;
        if (g.tex[other] && g.frame[other] + IDLE_CAPTURE_FRAMES < m.frame_no) release_capture(g, other);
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
    draw_items(m, stats, m.item_floor, m.item_count, true);
    g.latest = slot;
    g.frame[slot] = m.frame_no;
    g.signature[slot] = sig;
    ++stats.captures_drawn;
}

}  // namespace

void render::delete_gpu_state(ShaderEffect::GpuState* s) {
    if (!s) return;
    release_captures(*s);
    delete s;
}

// Clips are device rectangles with y down; a capture is drawn flipped.
void render::apply_scissor(const Renderer::Impl& m, const Renderer::Impl::Item& it, bool flip) {
    if (!it.clipped && !m.limited) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    Renderer::Impl::Clip c = it.clipped ? it.clip : m.limit;
    if (it.clipped && m.limited) {
        const int x0 = std::max(c.x, m.limit.x), y0 = std::max(c.y, m.limit.y);
        const int x1 = std::min(c.x + c.w, m.limit.x + m.limit.w), y1 = std::min(c.y + c.h, m.limit.y + m.limit.h);
        c = {x0, y0, x1 - x0, y1 - y0};
    }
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

void Renderer::draw_effect(ShaderEffect& e, Rect2 r, Rect2 hidden) {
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

    // An element read through a capture one frame and in place another
    // (a picture that gains a second quad) swaps programs with it.
    const std::uint32_t off = e.switched_off();
    if (!g.program_looked_up || g.program_reads_capture != !direct || g.program_switched_off != off) {
        g.program = effect_program(m, stats_, e, !direct, off);
        g.program_looked_up = true;
        g.program_reads_capture = !direct;
        g.program_switched_off = off;
        const GLuint p = g.program ? g.program : passthrough_program(m);
        g.loc_texture = glGetUniformLocation(p, "u_texture");
        g.loc_time = glGetUniformLocation(p, "u_time");
        g.loc_size = glGetUniformLocation(p, "u_size");
        g.loc_view = glGetUniformLocation(p, "u_view");
        g.loc_uv_rect = glGetUniformLocation(p, "veldar_uv_rect");
        g.loc_from_capture = glGetUniformLocation(p, "veldar_from_capture");
        g.loc_tint = glGetUniformLocation(p, "veldar_tint");
        for (auto& param : e.mutable_params()) param.location = -2;
    }

    const Transform2D dx = Transform2D::scaling({scale_, scale_}) * transform_;
    Impl::Item& it = new_item(m, ITEM_EFFECT, direct ? g.direct : g.tex[read]);
    it.effect = &e;
    it.effect_size = r.size;
    it.effect_from_capture = !direct;
    for (int i = 0; i < 4; ++i) {
        it.effect_uv[i] = direct ? g.direct_uv[i] : (i < 2 ? 0.0f : 1.0f);
        it.effect_tint[i] = direct ? g.direct_tint[i] : 1.0f;
    }
    make_room(m, it);
    it.vertices.clear();
    // The capture was drawn flipped, so v_uv runs 0..1 from the top-left.
    // Each part of the quad carries its own share of that, so the parts
    // around a hidden middle draw what the whole quad would.
    const Vec2 size{std::max(r.size.x, 1e-6f), std::max(r.size.y, 1e-6f)};
    const auto part = [&](const Vec2 (&corners)[4]) {  // top-left, top-right, bottom-left, bottom-right
        const Vec2 p[4] = {dx.apply(corners[0]), dx.apply(corners[1]), dx.apply(corners[2]), dx.apply(corners[3])};
        grow(it, bounds_of(p));
        for (int i = 0; i < 4; ++i) {
            Vertex v{};
            const Vec2 uv{(corners[i].x - r.position.x) / size.x, (corners[i].y - r.position.y) / size.y};
            set4(v.pos_uv, p[i].x, p[i].y, uv.x, uv.y);
            set4(v.color, 1, 1, 1, modulate_.a);
            it.vertices.push_back(v);
        }
    };
    const Vec2 o0 = r.position, o1{r.end().x, r.position.y}, o2{r.position.x, r.end().y}, o3 = r.end();
    // The middle stays a device pixel inside every edge: the effect's edges
    // are its quad's, and each is drawn whole, from the quad's own corners,
    // by the ring of four pieces around the middle, as the whole quad draws it.
    const float device = std::max(dx.uniform_scale(), 1e-6f);  // device pixels a local unit
    const float margin = 1 / device;
    const Vec2 h0{std::max(r.position.x + margin, hidden.position.x), std::max(r.position.y + margin, hidden.position.y)};
    const Vec2 h1{std::min(r.end().x - margin, hidden.end().x), std::min(r.end().y - margin, hidden.end().y)};
    if ((h1.x - h0.x) * device < 1 || (h1.y - h0.y) * device < 1) {
        part({o0, o1, o2, o3});
        return;
    }
    const Vec2 i0 = h0, i1{h1.x, h0.y}, i2{h0.x, h1.y}, i3 = h1;
    part({o0, o1, i0, i1});
    part({o0, i0, o2, i2});
    part({i1, o1, i3, o3});
    part({i2, i3, o2, o3});
}

TexelRead render::texel_read(const Renderer::Impl& m, GLuint texture, const Vertex* v, int quads) {
    const auto found = m.mip_pictures.find(texture);
    if (found == m.mip_pictures.end()) return TexelRead::as_set;
    const float tw = static_cast<float>(found->second.w), th = static_cast<float>(found->second.h);
    // Level 0 stays chosen up to a scale of √2 (the level is rounded); the
    // margin covers a rasteriser's approximate level.
    constexpr float MOST = 1.35f;
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
    const auto whole = [](float a) { return std::fabs(a - std::round(a)) < 1e-3f; };
    bool one_for_one = true;
    for (int q = 0; q < quads; ++q, v += 4) {
        // Corners top-left, top-right, bottom-left: the pixel-to-texel map.
        const float e1x = v[1].pos_uv[0] - v[0].pos_uv[0], e1y = v[1].pos_uv[1] - v[0].pos_uv[1];
        const float e2x = v[2].pos_uv[0] - v[0].pos_uv[0], e2y = v[2].pos_uv[1] - v[0].pos_uv[1];
        const float f1u = (v[1].pos_uv[2] - v[0].pos_uv[2]) * tw, f1v = (v[1].pos_uv[3] - v[0].pos_uv[3]) * th;
        const float f2u = (v[2].pos_uv[2] - v[0].pos_uv[2]) * tw, f2v = (v[2].pos_uv[3] - v[0].pos_uv[3]) * th;
        const float det = e1x * e2y - e2x * e1y;
        if (std::fabs(det) < 1e-6f) continue;  // covers no pixel
        const float dudx = (f1u * e2y - f2u * e1y) / det, dvdx = (f1v * e2y - f2v * e1y) / det;
        const float dudy = (f2u * e1x - f1u * e2x) / det, dvdy = (f2v * e1x - f1v * e2x) / det;
        if (std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy) > MOST * MOST) return TexelRead::as_set;
        // One for one: unit steps along the axes, and texel centres on pixel
        // centres (the texel offset at the first corner is whole).
        one_for_one = one_for_one && near(dudx, 1) && near(dvdy, 1) && near(dudy, 0) && near(dvdx, 0) &&
                      whole(v[0].pos_uv[2] * tw - v[0].pos_uv[0]) && whole(v[0].pos_uv[3] * th - v[0].pos_uv[1]);
    }
    return one_for_one ? TexelRead::nearest : TexelRead::first_level;
}

void render::use_texel_read(Renderer::Impl& m, TexelRead how) {
    if (how == TexelRead::as_set) {
        glBindSampler(0, 0);
        return;
    }
    GLuint& sampler = how == TexelRead::nearest ? m.nearest_sampler : m.first_level_sampler;
    if (!sampler) {
        const GLint filter = how == TexelRead::nearest ? GL_NEAREST : GL_LINEAR;
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindSampler(0, sampler);
}

// One effect pass: the element's capture through its shader.
void render::draw_effect_item(Renderer::Impl& m, RenderStats& stats, const Renderer::Impl::Item& it) {
    ShaderEffect& e = *it.effect;
    ShaderEffect::GpuState& g = *e.gpu();
    const GLuint prog = g.program ? g.program : passthrough_program(m);
    glUseProgram(prog);
    glUniform2f(g.loc_view, static_cast<float>(m.frame_w), static_cast<float>(m.frame_h));
    glUniform1i(g.loc_texture, 0);
    if (g.loc_time >= 0) glUniform1f(g.loc_time, static_cast<float>(e.shown_time(m.time)));
    if (g.loc_size >= 0) glUniform2f(g.loc_size, it.effect_size.x, it.effect_size.y);
    if (it.texture == m.atlas_tex) upload_atlas(m, stats);
    if (g.loc_uv_rect >= 0) {
        const bool atlas = !it.effect_from_capture && it.texture == m.atlas_tex;
        const float su = atlas ? 1.0f / static_cast<float>(GlyphAtlas::WIDTH) : 1.0f;
        const float sv = atlas ? 1.0f / static_cast<float>(std::max(1, m.atlas_height)) : 1.0f;
        glUniform4f(g.loc_uv_rect, it.effect_uv[0] * su, it.effect_uv[1] * sv, it.effect_uv[2] * su, it.effect_uv[3] * sv);
    }
    if (g.loc_from_capture >= 0) glUniform1f(g.loc_from_capture, it.effect_from_capture ? 1.0f : 0.0f);
    if (g.loc_tint >= 0) glUniform4f(g.loc_tint, it.effect_tint[0], it.effect_tint[1], it.effect_tint[2], it.effect_tint[3]);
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
    if (it.blend == 1) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, m.drawing_overlay ? GL_ZERO : GL_ONE, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A picture read in place (not a capture) through a shader that reads it
    // where it draws may be read without choosing a level per pixel. Only
    // effects that say so are: each way of reading is one more program for
    // the driver to build, worth it for the window-sized stadium, not for
    // every small picture. The quad's coordinates run 0..1 across it; they
    // are mapped onto the part of the picture it shows (effect_uv).
    TexelRead read = TexelRead::as_set;
    const int quads = it.quads();
    if (!it.effect_from_capture && e.reads_in_place()) {
        std::vector<Vertex>& corners = m.effect_corners;
        corners.assign(it.vertices.begin(), it.vertices.end());
        for (Vertex& v : corners) {
            v.pos_uv[2] = it.effect_uv[0] + v.pos_uv[2] * it.effect_uv[2];
            v.pos_uv[3] = it.effect_uv[1] + v.pos_uv[3] * it.effect_uv[3];
        }
        read = texel_read(m, it.texture, corners.data(), quads);
    }
    if (read != TexelRead::as_set) use_texel_read(m, read);
    upload_quads(m, quads, it.vertices.data());
    glDrawElements(GL_TRIANGLES, 6 * quads, GL_UNSIGNED_INT, nullptr);
    if (read != TexelRead::as_set) use_texel_read(m, TexelRead::as_set);
    ++stats.draw_calls;
    stats.quads += quads;
}

}  // namespace veldar
