// The quad shader (images, glyphs, boxes in one vertex layout, built twice:
// once for textured quads, once for boxes) and the effect frame's vertex
// shader with its passthrough, built only when an effect needs it.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/render/RendererState.h"

namespace veldar::render {

namespace {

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

// A box batch's program is built for what its boxes have: BOX_BORDER and
// BOX_SHADOW leave out the parts no box in it draws, which a software
// rasteriser would otherwise work out for every pixel.
vec4 box_color() {
    // Outer edge, then the inner edge moved in by each side's border width.
    float outer = sd_box(v_local, v_half, v_radius);
    float outer_cov = clamp(0.5 - outer, 0.0, 1.0);
    vec4 fill = v_color;
#if BOX_BORDER
    vec2 inner_half = max(v_half - vec2(v_border.y + v_border.z, v_border.x + v_border.w) * 0.5, vec2(0.0));
    vec2 inner_centre = vec2(v_border.y - v_border.z, v_border.x - v_border.w) * 0.5;
    float min_border = min(min(v_border.x, v_border.y), min(v_border.z, v_border.w));
    float inner = sd_box(v_local - inner_centre, inner_half, max(v_radius - min_border, 0.0));
    float inner_cov = clamp(0.5 - inner, 0.0, 1.0);
    bool has_border = max(max(v_border.x, v_border.y), max(v_border.z, v_border.w)) > 0.0;
    if (!has_border) inner_cov = outer_cov;
    vec4 premul = vec4(fill.rgb * fill.a, fill.a) * inner_cov
                + vec4(v_border_color.rgb * v_border_color.a, v_border_color.a) * max(outer_cov - inner_cov, 0.0);
#else
    vec4 premul = vec4(fill.rgb * fill.a, fill.a) * outer_cov;
#endif
#if BOX_SHADOW
    if (v_shadow_size > 0.0 && v_shadow_color.a > 0.0) {
        float ds = sd_box(v_local - v_shadow_off, v_half, v_radius);
        float t = clamp((ds + v_shadow_size * 0.35) / (v_shadow_size * 1.35), 0.0, 1.0);
        float a = v_shadow_color.a * (1.0 - t) * (1.0 - t);
        premul += vec4(v_shadow_color.rgb * a, a) * (1.0 - premul.a);
    }
#endif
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
uniform vec4 veldar_tint;
out vec4 frag_color;
void main() {
    vec4 c = texture(u_texture, veldar_uv_rect.xy + v_uv * veldar_uv_rect.zw);
    if (veldar_from_capture > 0.5) c = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);  // premultiplied capture
    else c *= veldar_tint;  // a picture read in place, as it was tinted
    frag_color = c * v_color;
}
)";

// A picture of the window's size shown in the window or laid over another,
// pixel for pixel through its nearest texels: a shader that only reads its
// texture where it draws is one a software rasteriser runs on its fast path
// for plain pictures, when the formats allow.
constexpr const char* PRESENT_FS = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() {
    frag_color = texture(u_texture, v_uv);
}
)";

// True when the shader or program reached `status`; else its log goes to stderr.
template <typename GetStatus, typename GetLog>
bool succeeded(GLuint object, GLenum status, GetStatus get_status, GetLog get_log, const std::string& what) {
    GLint ok = 0;
    get_status(object, status, &ok);
    if (ok) return true;
    char log[2048];
    get_log(object, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader %s: %s\n", what.c_str(), log);
    return false;
}

GLuint compile(GLenum type, const char* desktop_src, const std::string& what) {
    const std::string source = glsl_for_context(desktop_src);
    const char* src = source.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    if (!succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, what)) {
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
    if (!succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, what)) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

static bool build_quad_program(QuadProgram& q, const std::string& defines, const char* what) {
    const std::string fs = "#version 330 core\n" + defines + QUAD_FS;
    q.program = link(QUAD_VS, fs.c_str(), what);
    if (!q.program) return false;
    q.loc_view = glGetUniformLocation(q.program, "u_view");
    q.loc_flip = glGetUniformLocation(q.program, "u_flip_y");
    q.loc_uv_scale = glGetUniformLocation(q.program, "u_uv_scale");
    glUseProgram(q.program);
    glUniform1i(glGetUniformLocation(q.program, "u_tex0"), 0);
    return true;
}

bool build_programs(Renderer::Impl& m) {
    // Every define is given (GLSL ES does not read an undefined name in #if as 0).
    return build_quad_program(m.textured, "#define QUAD_BOXES 0\n#define BOX_BORDER 0\n#define BOX_SHADOW 0\n", "quad") &&
           build_quad_program(m.boxes[BOX_BORDER | BOX_SHADOW], "#define QUAD_BOXES 1\n#define BOX_BORDER 1\n#define BOX_SHADOW 1\n", "quad boxes");
}

const QuadProgram& box_program(Renderer::Impl& m, int parts) {
    QuadProgram& q = m.boxes[parts];
    if (!q.program && !q.tried) {
        q.tried = true;
        const std::string defines = std::string("#define QUAD_BOXES 1\n#define BOX_BORDER ") + (parts & BOX_BORDER ? "1" : "0") +
                                    "\n#define BOX_SHADOW " + (parts & BOX_SHADOW ? "1" : "0") + "\n";
        build_quad_program(q, defines, "quad boxes");
    }
    // The program with every part draws any box.
    return q.program ? q : m.boxes[BOX_BORDER | BOX_SHADOW];
}

GLuint passthrough_program(Renderer::Impl& m) {
    if (!m.passthrough_tried) {
        m.passthrough_tried = true;
        m.passthrough = link(EFFECT_VS, PASSTHROUGH_FS, "passthrough");
    }
    return m.passthrough;
}

GLuint present_program(Renderer::Impl& m) {
    if (!m.present_tried) {
        m.present_tried = true;
        m.present = link(EFFECT_VS, PRESENT_FS, "present");
        if (m.present) {
            glUseProgram(m.present);
            glUniform1i(glGetUniformLocation(m.present, "u_texture"), 0);
            // Over a view of 1×1 the unit square is the window, whatever its size:
            // one quad made once, so showing a picture uploads nothing.
            glUniform2f(glGetUniformLocation(m.present, "u_view"), 1, 1);
            Vertex quad[4] = {};
            const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            // The picture's first row is the window's bottom one.
            for (int i = 0; i < 4; ++i) set4(quad[i].pos_uv, corners[i][0], corners[i][1], corners[i][0], 1 - corners[i][1]);
            glGenVertexArrays(1, &m.present_quad.vao);
            glBindVertexArray(m.present_quad.vao);
            glGenBuffers(1, &m.present_quad.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.present_quad.vbo);
            glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
            for (GLuint a = 0; a < 2; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(static_cast<std::uintptr_t>(a * 16)));
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        }
    }
    return m.present;
}

GLuint link_effect_program(const std::string& fragment_source, const std::string& name) {
    return link(EFFECT_VS, fragment_source.c_str(), name);
}

}  // namespace veldar::render
