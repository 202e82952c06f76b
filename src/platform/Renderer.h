#pragma once
// The batched OpenGL 3.3 renderer. Nodes draw through it in their own local
// space; the scene tree sets each node's transform, colour and blend first.
//
//   void MyNode::draw(Renderer& r) {
//       r.draw_box({{0, 0}, size()}, *style);            // box style, one quad
//       r.draw_image(*img, {{0, 0}, size()}, {0, 0, 1, 1}, Color::white());
//       r.draw_text(layout, {0, 0}, text_style);
//   }
//
// Quads of every kind (boxes, images, glyphs) share one shader and one
// batch; a frame costs a draw call only where the texture (the glyph atlas,
// which also holds small SVG rasters, or an image), the blend mode, the clip
// or a shader effect changes. Geometry is in logical pixels and is scaled
// to the window's real pixels, so text and SVG icons are rasterised sharp.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/BoxStyle.h"
#include "platform/Effect.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Text.h"

namespace veldar {

struct TextStyle {
    Color color = Color::white();
    Color outline_color = Color::transparent();
    float outline_size = 0;  // logical pixels
    Color shadow_color = Color::transparent();
    Vec2 shadow_offset;
};

struct RenderStats {
    int draw_calls = 0;
    int quads = 0;
    int texture_uploads = 0;
    int captures_drawn = 0;  // effect captures redrawn (a still element's is kept)
    int atlas_uploads = 0;   // glyph atlas rows sent to the GPU (whole or in part)
    int programs_built = 0;  // effect programs compiled and linked
    long repainted_pixels = 0;  // window pixels drawn again (the others kept from the last frame)
    int picture_copies = 0;     // kept pictures copied block by block, not drawn
    // Pixels every draw covered, in every target, the window's own picture
    // included: the software rasteriser's work, which no machine load moves.
    // Block copies are left out.
    double shaded_pixels = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current GL 3.3 core context. False (and a message on stderr) on failure.
    bool init();

    // pixel_w×pixel_h is the drawable; `scale` device pixels per logical pixel.
    void begin_frame(int pixel_w, int pixel_h, float scale, double time, Color clear);
    void end_frame();
    const RenderStats& stats() const { return stats_; }
    float scale() const { return scale_; }

    // State for the node about to draw (set by the scene tree).
    void set_transform(const Transform2D& t) { transform_ = t; }
    const Transform2D& transform() const { return transform_; }
    void set_modulate(Color c) { modulate_ = c; }
    Color modulate() const { return modulate_; }
    void set_blend(int mode);  // BlendMode as int: 0 normal, 1 additive

    void draw_rect(Rect2 rect, Color color);
    // `hidden` (in the same space, empty for none) is left out: the caller
    // knows something opaque drawn later covers it.
    void draw_box(Rect2 rect, const BoxStyle& style, Rect2 hidden = {});
    // src_uv: the part of the image to show, in 0..1 texture coordinates.
    void draw_image(Image& image, Rect2 dest, Rect2 src_uv, Color tint);
    void draw_text(const TextLayout& layout, Vec2 origin, const TextStyle& style);

    // Clip to a rectangle of the current local space (its axis-aligned bounds
    // on screen); nested clips intersect.
    void push_clip(Rect2 local_rect);
    void pop_clip();

    // Shader effects take two steps. Before the frame's main drawing the
    // element's own drawing is captured between begin_effect and end_effect
    // (so the GPU can render every capture before it needs them); then, in
    // its place in the frame, draw_effect puts the capture through the effect
    // (leaving out `hidden`, as draw_box does).
    void begin_effect(ShaderEffect& effect, Rect2 local_rect);
    void end_effect();
    void draw_effect(ShaderEffect& effect, Rect2 local_rect, Rect2 hidden = {});

    // The last finished frame's pixels, RGBA8, top row first.
    bool read_pixels(int& w, int& h, std::vector<std::uint8_t>& rgba);
    bool save_png(const std::string& path);

    struct Impl;  // GL state (render/RendererState.h)

private:
    Impl* impl_;
    Transform2D transform_;
    Color modulate_ = Color::white();
    float scale_ = 1;
    RenderStats stats_;
};

}  // namespace veldar
