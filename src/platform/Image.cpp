#include "platform/Image.h"

#include <librsvg/rsvg.h>
#include <stb_image.h>

#include <cstdint>
#include <map>

#include "platform/ResourceFS.h"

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

// Pictures this large are decoded on a worker thread.
constexpr long ASYNC_DECODE_PIXELS = 512L * 512L;

// Larger than any texture the GPU takes, and a header claiming more would
// make the decoder ask for gigabytes before failing.
constexpr int MAX_IMAGE_SIDE = 8192;

}  // namespace

std::vector<std::uint32_t>& Image::orphaned_textures() {
    static std::vector<std::uint32_t> textures;
    return textures;
}

Image::~Image() {
    wait_decoded();
    if (svg_) g_object_unref(static_cast<RsvgHandle*>(svg_));
    if (gl_texture) orphaned_textures().push_back(gl_texture);
    for (const Raster& r : rasters)
        if (r.texture) orphaned_textures().push_back(r.texture);
}

// Decodes JPG or PNG bytes into the image's pixels (stb's buffer kept as it
// is: no second copy of a large picture).
bool Image::decode(const std::string& bytes, Image& img) {
    int w = 0, h = 0, n = 0;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, size, &w, &h, &n) || w <= 0 || h <= 0 || w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE)
        return false;
    stbi_uc* px = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    if (!px) return false;
    if (img.width_ != 0 && (w != img.width_ || h != img.height_)) {
        stbi_image_free(px);  // a reload found another picture: keep what is on the GPU
        return false;
    }
    if (img.width_ == 0) {  // a decode on a worker finds the size already set: no write the reader could race
        img.width_ = w;
        img.height_ = h;
    }
    img.pixels_.reset(px);
    return true;
}

bool Image::reload_pixels() {
    wait_decoded();
    if (!can_reload()) return false;
    const auto bytes = ResourceFS::instance().read(path_);
    return bytes && !bytes->empty() && decode(*bytes, *this);
}

ImageRef Image::load(std::string_view path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end())
        if (auto live = it->second.lock()) return live;
    auto bytes = ResourceFS::instance().read(path);
    if (!bytes || bytes->empty()) return nullptr;
    auto img = std::make_shared<Image>();
    img->path_ = std::string(path);
    if (ends_with(path, ".svg")) {
        GError* err = nullptr;
        RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes->data()), bytes->size(), &err);
        if (!h) {
            if (err) g_error_free(err);
            return nullptr;
        }
        gdouble w = 0, hgt = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || w <= 0 || hgt <= 0) {
            RsvgRectangle viewport{0, 0, 512, 512}, ink{}, logical{};
            if (rsvg_handle_get_geometry_for_layer(h, nullptr, &viewport, &ink, &logical, nullptr)) {
                w = logical.width;
                hgt = logical.height;
            }
            if (w <= 0 || hgt <= 0) w = hgt = 512;
        }
        img->svg_ = h;
        img->width_ = static_cast<int>(std::lround(w));
        img->height_ = static_cast<int>(std::lround(hgt));
    } else {
        int w = 0, h = 0, n = 0;
        const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
        if (bytes->size() > static_cast<std::size_t>(INT32_MAX) ||
            !stbi_info_from_memory(data, static_cast<int>(bytes->size()), &w, &h, &n) || w <= 0 || h <= 0 ||
            w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE)
            return nullptr;
        if (static_cast<long>(w) * h >= ASYNC_DECODE_PIXELS) {
            img->width_ = w;
            img->height_ = h;
            Image* target = img.get();  // the image waits for its decode before it goes
            img->decoding_ = std::async(std::launch::async, [target, b = std::move(*bytes)] { return decode(b, *target); });
        } else if (!decode(*bytes, *img)) {
            return nullptr;
        }
    }
    c[img->path_] = img;
    return img;
}

ImageRef Image::from_pixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return nullptr;
    auto img = std::make_shared<Image>();
    img->width_ = width;
    img->height_ = height;
    img->pixels_.reset(static_cast<std::uint8_t*>(std::malloc(rgba.size())));
    if (!img->pixels_) return nullptr;
    std::copy(rgba.begin(), rgba.end(), img->pixels_.get());
    return img;
}

void Image::clear_cache() { cache().clear(); }

bool Image::rasterize(int w, int h, std::vector<std::uint8_t>& out) const {
    if (!svg_ || w <= 0 || h <= 0) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(static_cast<RsvgHandle*>(svg_), cr, &viewport, &err);
    if (err) g_error_free(err);
    cairo_surface_flush(surface);
    out.resize(static_cast<std::size_t>(w) * h * 4);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(src + y * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];  // premultiplied ARGB in native order
            const std::uint32_t a = p >> 24;
            std::uint8_t* d = &out[(static_cast<std::size_t>(y) * w + x) * 4];
            auto unpremul = [a](std::uint32_t c) { return static_cast<std::uint8_t>(a ? std::min(255u, c * 255 / a) : 0); };
            d[0] = unpremul((p >> 16) & 0xFF);
            d[1] = unpremul((p >> 8) & 0xFF);
            d[2] = unpremul(p & 0xFF);
            d[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

bool asset_exists(std::string_view path) { return ResourceFS::instance().exists(path); }

}  // namespace veldar
