#include "platform/Image.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/ResourceFS.h"
#include "platform/VectorImage.h"
#ifndef __EMSCRIPTEN__
#include "platform/JpegDecode.h"
#endif

namespace veldar {
namespace {

// Lifetime: an entry lives while some element holds its image, and the whole
// map is forgotten when the assets change, so the next load of a path reads
// the file that now stands there (images already held keep drawing).
std::map<std::string, std::weak_ptr<Image>, std::less<>>& cache() {
    static std::map<std::string, std::weak_ptr<Image>, std::less<>> images;
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { images.clear(); });
    return images;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Pictures this large are decoded on a worker thread: a PNG of 128×128
// already takes longer to decode than a thread to start, and the screen
// goes on being built meanwhile.
constexpr long ASYNC_DECODE_PIXELS = 128L * 128L;
#ifdef __EMSCRIPTEN__
constexpr bool NO_THREADS = true;
#else
constexpr bool NO_THREADS = false;
#endif

// Larger than any texture the GPU takes, and a header claiming more would
// make the decoder ask for gigabytes before failing.
constexpr int MAX_IMAGE_SIDE = 8192;

std::atomic<int> g_limit_w{0}, g_limit_h{0};
std::atomic<float> g_display_scale{0};

}  // namespace

void Image::set_decode_limit(int width, int height) {
    g_limit_w = std::max(0, width);
    g_limit_h = std::max(0, height);
}

void Image::set_display_scale(float scale) { g_display_scale = std::max(0.0f, scale); }
float Image::display_scale() { return g_display_scale; }

std::vector<std::uint32_t>& Image::orphaned_textures() {
    static std::vector<std::uint32_t> textures;
    return textures;
}

Image::~Image() {
    wait_decoded();
    vector_image::close(static_cast<vector_image::Handle*>(svg_));
    if (gl_texture) orphaned_textures().push_back(gl_texture);
    for (const Raster& r : rasters)
        if (r.texture) orphaned_textures().push_back(r.texture);
}

// Decodes JPG or PNG bytes into the image's pixels, in the decoder's own
// buffer (no second copy of a large picture). A JPEG on the desktop is read
// a row at a time and halved on the way towards limit_w×limit_h.
bool Image::decode(const std::string& bytes, Image& img, int limit_w, int limit_h, int drawn_w, int drawn_h) {
    int w = 0, h = 0, n = 0;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, size, &w, &h, &n) || w <= 0 || h <= 0 || w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE)
        return false;
    if (img.width_ != 0 && (w != img.width_ || h != img.height_))
        return false;  // a reload found another picture: keep what is on the GPU
    int pw = w, ph = h;
    std::uint8_t* px = nullptr;
#ifndef __EMSCRIPTEN__
    if (static_cast<long>(w) * h <= LARGE_PIXELS) drawn_w = drawn_h = 0;
    int for_drawn = 0;
    px = decode_jpeg_reduced(bytes, limit_w, limit_h, MAX_IMAGE_SIDE, pw, ph, drawn_w, drawn_h, &for_drawn);
    const bool for_size = px && for_drawn > 0;
#else
    (void)limit_w, (void)limit_h, (void)drawn_w, (void)drawn_h;
    const bool for_size = false;
#endif
    // Not a JPEG, or one the row decoder does not read (CMYK): whole.
    if (!px) {
        pw = w, ph = h;
        px = stbi_load_from_memory(data, size, &pw, &ph, &n, 4);
        if (!px) return false;
        if (pw != w || ph != h) {
            stbi_image_free(px);
            return false;
        }
    }
    if (img.width_ == 0) {  // a decode on a worker finds the size already set: no write the reader could race
        img.width_ = w;
        img.height_ = h;
    }
    img.pixels_w_ = pw;
    img.pixels_h_ = ph;
    img.halved_for_size_ = for_size;
    img.pixels_.reset(px);
    return true;
}

bool Image::decode_again(int limit_w, int limit_h, int drawn_w, int drawn_h) {
    wait_decoded();
    if (!can_reload()) return false;
    const auto bytes = ResourceFS::instance().read(path_);
    return bytes && !bytes->empty() && decode(*bytes, *this, limit_w, limit_h, drawn_w, drawn_h);
}

bool Image::reload_for_size(int want_w, int want_h) { return decode_again(g_limit_w, g_limit_h, want_w, want_h); }

bool Image::reload_pixels(int want_w, int want_h) { return decode_again(want_w, want_h, 0, 0); }

ImageRef Image::load(std::string_view path, const DrawnSize& drawn) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end())
        if (auto live = it->second.lock()) return live;
    auto bytes = ResourceFS::instance().read(path);
    if (!bytes || bytes->empty()) return nullptr;
    auto img = std::make_shared<Image>();
    img->path_ = std::string(path);
    if (ends_with(path, ".svg")) {
        int w = 0, h = 0;
        img->svg_ = vector_image::open(path, *bytes, w, h);
        if (!img->svg_) return nullptr;
        img->width_ = w;
        img->height_ = h;
    } else {
        int w = 0, h = 0, n = 0;
        const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
        if (bytes->size() > static_cast<std::size_t>(INT32_MAX) ||
            !stbi_info_from_memory(data, static_cast<int>(bytes->size()), &w, &h, &n) || w <= 0 || h <= 0 ||
            w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE)
            return nullptr;
        // As the renderer sizes a picture's texture: the pixels it covers, rounded up.
        int dw = 0, dh = 0;
        if (drawn) {
            const Vec2 d = drawn({static_cast<float>(w), static_cast<float>(h)});
            if (d.x >= 1 && d.y >= 1) dw = static_cast<int>(std::ceil(d.x)), dh = static_cast<int>(std::ceil(d.y));
        }
        // The browser build has no threads: it decodes every picture at once.
        if (static_cast<long>(w) * h >= ASYNC_DECODE_PIXELS && !NO_THREADS) {
            img->width_ = w;
            img->height_ = h;
            Image* target = img.get();  // the image waits for its decode before it goes
            img->decoding_ = std::async(std::launch::async, [target, b = std::move(*bytes), lw = g_limit_w.load(), lh = g_limit_h.load(), dw, dh] {
                return decode(b, *target, lw, lh, dw, dh);
            });
        } else if (!decode(*bytes, *img, g_limit_w, g_limit_h, dw, dh)) {
            return nullptr;
        }
    }
    c[img->path_] = img;
    return img;
}

ImageRef Image::from_pixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return nullptr;
    auto img = std::make_shared<Image>();
    img->width_ = img->pixels_w_ = width;
    img->height_ = img->pixels_h_ = height;
    img->pixels_.reset(static_cast<std::uint8_t*>(std::malloc(rgba.size())));
    if (!img->pixels_) return nullptr;
    std::copy(rgba.begin(), rgba.end(), img->pixels_.get());
    return img;
}

void Image::clear_cache() { cache().clear(); }

bool Image::rasterize(int w, int h, std::vector<std::uint8_t>& out) const {
    if (!svg_ || w <= 0 || h <= 0) return false;
    return vector_image::rasterize(static_cast<const vector_image::Handle*>(svg_), w, h, out);
}

bool asset_exists(std::string_view path) { return ResourceFS::instance().exists(path); }

}  // namespace veldar
