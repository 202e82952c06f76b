// The renderer's lifetime and its frame: GL objects made and let go,
// begin_frame and end_frame, and the read-back for screenshots.
//   render/QuadShaders.cpp   the quad shader and the effect frame
//   render/Batcher.cpp       vertices, items, flushes
//   render/Drawing.cpp       rectangles, box styles, text
//   render/TextureCache.cpp  images and SVG rasters on the GPU
//   render/EffectPasses.cpp  clipping, captures and effect passes
//   render/FrameDamage.cpp   the frame's lasting picture: what changed drawn again

#include <stb_image_write.h>

#include <algorithm>

#include "platform/ResourceFS.h"
#include "platform/render/RendererState.h"

namespace veldar {

using namespace render;

Renderer::Renderer() : impl_(new Impl) {
    // GL objects go only while the context is current, so the signal just marks them.
    impl_->follow_assets =
        ResourceFS::instance().assets_changed.connect([m = impl_] { m->effect_programs_stale = true; });
}

Renderer::~Renderer() {
    if (impl_->textured.program) {
        glDeleteProgram(impl_->textured.program);
        for (const auto& q : impl_->boxes)
            if (q.program) glDeleteProgram(q.program);
        glDeleteBuffers(1, &impl_->ibo);
        for (auto& b : impl_->pool) {
            glDeleteBuffers(1, &b.vbo);
            glDeleteVertexArrays(1, &b.vao);
        }
        glDeleteTextures(1, &impl_->atlas_tex);
        for (auto& [name, p] : impl_->effect_programs)
            if (p) glDeleteProgram(p);
        if (impl_->passthrough) glDeleteProgram(impl_->passthrough);
        if (impl_->present) glDeleteProgram(impl_->present);
        for (const GLuint s : {impl_->first_level_sampler, impl_->nearest_sampler})
            if (s) glDeleteSamplers(1, &s);
        if (impl_->present_quad.vbo) glDeleteBuffers(1, &impl_->present_quad.vbo);
        if (impl_->present_quad.vao) glDeleteVertexArrays(1, &impl_->present_quad.vao);
        release_frame_target(*impl_);
    }
    delete impl_;
}

bool Renderer::init() {
    Impl& m = *impl_;
    if (!build_programs(m)) return false;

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
    GlyphAtlas::instance().texture_remade();

    // Items with a little storage each, about a busy frame's worth (under a
    // megabyte), so the first frames of a screen do not allocate their batches.
    m.items.reserve(128);
    m.items.resize(64);
    for (Impl::Item& it : m.items) {
        it.vertices.reserve(32 * 4);
        it.bounds.reserve(32);
    }
    m.clips.reserve(16);
    m.record.reserve(256, 4096);
    m.last_record.reserve(256, 4096);
    return glGetError() == GL_NO_ERROR;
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
    m.presented = false;
    m.clear_color = clear;
    ++m.frame_no;
    if (auto& dead = Image::orphaned_textures(); !dead.empty()) {
        for (const std::uint32_t t : dead) m.mip_pictures.erase(t);
        glDeleteTextures(static_cast<GLsizei>(dead.size()), dead.data());
        dead.clear();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixel_w, pixel_h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    transform_ = {};
    modulate_ = Color::white();
}

void Renderer::end_frame() {
    flush(*impl_, stats_);
    glDisable(GL_SCISSOR_TEST);
}

bool Renderer::read_pixels(int& w, int& h, std::vector<std::uint8_t>& rgba) {
    Impl& m = *impl_;
    flush(m, stats_);
    w = m.frame_w;
    h = m.frame_h;
    if (w <= 0 || h <= 0) return false;
    m.scratch.resize(static_cast<std::size_t>(w) * h * 4);
    // The frame's lasting picture holds what the window shows, swapped or
    // not, unless the frame went straight to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, m.drawn_direct ? 0 : m.frame_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m.scratch.data());
    rgba.resize(m.scratch.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(m.scratch.data() + static_cast<std::size_t>(h - 1 - y) * row, row, rgba.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

bool Renderer::save_png(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    if (!read_pixels(w, h, px)) return false;
    return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

}  // namespace veldar
