#pragma once
// Images by virtual path, loaded once through the resource file system and shared.
//
//   auto img = Image::load("assets/cards/card_back.jpg");  // nullptr when missing or broken
//   if (asset_exists("assets/icons/sound-on.svg")) ...
//
// JPG and PNG are decoded on load (one of 128×128 or more on a worker thread, so the
// screen goes on being built meanwhile; its pixels are waited for when it is
// first drawn, and a file whose header reads but whose data does not then
// draws nothing). Once the pixels are on the GPU the CPU
// copy is freed. A large picture goes to the GPU at the size it is first
// drawn (halved while it would still be twice that), and is decoded again
// from its file if it is later drawn larger than that copy. On the desktop a
// JPEG is already halved while it decodes, down towards the window's size
// (set_decode_limit): no picture is kept larger than the window can show;
// loaded for an element already laid out, it is halved on to the size the
// renderer would take for that element, by the same averages. SVG is parsed on
// load and rasterised by the renderer at the pixel size it is drawn at
// (logical size × display scale × the node's scale); the raster is kept and
// redone only when that size changes.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace veldar {

class Image {
public:
    // `drawn`, when known: the device pixels the whole picture covers where it
    // is drawn, from its natural size (empty: not known yet). A large JPEG is
    // then halved while it decodes as the renderer would halve it for that size.
    using DrawnSize = std::function<Vec2(Vec2 natural)>;
    static std::shared_ptr<Image> load(std::string_view path, const DrawnSize& drawn = {});
    // A raster image from RGBA8 pixels (straight alpha), rows top to bottom.
    static std::shared_ptr<Image> from_pixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Drops the shared cache (the images stay alive while referenced).
    static void clear_cache();
    // Pictures of more pixels than this go to the GPU at the size they are
    // drawn (and a decode for a drawn size halves only these).
    static constexpr long LARGE_PIXELS = 512L * 512L;
    // The window's size in pixels: JPEGs decoded from now on are halved
    // while both their sides are at least twice it (0: kept whole).
    static void set_decode_limit(int width, int height);
    // Device pixels a logical unit, as the renderer scales layouts (0: not known).
    static void set_display_scale(float scale);
    static float display_scale();

    const std::string& path() const { return path_; }
    // Natural size in pixels (an SVG's own width and height).
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    bool is_vector() const { return svg_ != nullptr; }

    // RGBA8 pixels of a raster image, pixels_width()×pixels_height() of them
    // (the natural size, or less when halved at decode; nullptr after the
    // GPU took them), or an SVG rasterised at w×h. Used by the renderer.
    const std::uint8_t* pixels() const {
        wait_decoded();
        return pixels_.get();
    }
    int pixels_width() const {
        wait_decoded();
        return pixels_w_;
    }
    int pixels_height() const {
        wait_decoded();
        return pixels_h_;
    }
    bool rasterize(int w, int h, std::vector<std::uint8_t>& out_rgba) const;
    void release_pixels() {
        wait_decoded();
        pixels_.reset();
    }
    // Whether the pixels can be decoded again from the image's file.
    bool can_reload() const { return !path_.empty() && !svg_; }
    // Decodes the file again, halved no further than towards want_w×want_h;
    // false (pixels unchanged) when it cannot.
    bool reload_pixels(int want_w, int want_h);
    // Whether the pixels were halved for a drawn size, so a larger drawing
    // needs them decoded again (as reload_for_size does, to the same pixels
    // a whole decode halved for that size would give).
    bool halved_for_size() const {
        wait_decoded();
        return halved_for_size_;
    }
    bool reload_for_size(int want_w, int want_h);

    // GPU texture of this image, managed by the renderer.
    std::uint32_t gl_texture = 0;
    int gl_width = 0, gl_height = 0;
    // SVG only: the rasters made so far, one per size in use (an icon shown
    // at two sizes, or passing through sizes while it animates). Small ones
    // sit in the glyph atlas (valid while its generation holds), large ones
    // in a texture of their own.
    struct Raster {
        int w = 0, h = 0;
        int atlas_x = -1, atlas_y = -1;
        std::uint32_t atlas_generation = 0;
        std::uint32_t texture = 0;
        std::uint64_t last_used = 0;
    };
    static constexpr std::size_t MAX_RASTERS = 6;
    Raster rasters[MAX_RASTERS];
    std::uint64_t raster_clock = 0;

    // Textures of images that died; the renderer deletes them at the next frame.
    static std::vector<std::uint32_t>& orphaned_textures();

    ~Image();
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    static bool decode(const std::string& bytes, Image& img, int limit_w, int limit_h, int drawn_w = 0, int drawn_h = 0);
    // The file decoded again into this image (false, pixels unchanged, when it cannot be).
    bool decode_again(int limit_w, int limit_h, int drawn_w, int drawn_h);
    void wait_decoded() const {
        if (decoding_.valid()) decoding_.get();
    }
    mutable std::future<bool> decoding_;  // a decode running on a worker thread
    std::string path_;
    int width_ = 0, height_ = 0;
    int pixels_w_ = 0, pixels_h_ = 0;
    bool halved_for_size_ = false;
    std::unique_ptr<std::uint8_t, void (*)(void*)> pixels_{nullptr, &std::free};  // malloc'd (stb's own buffer)
    void* svg_ = nullptr;  // vector_image::Handle
};

using ImageRef = std::shared_ptr<Image>;

// Whether a packaged (or patched) asset exists at the virtual path.
bool asset_exists(std::string_view path);

}  // namespace veldar
