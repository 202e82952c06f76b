// SVGs through librsvg, which is opened at run time: with its cairo, pango
// and glib it is the largest set of libraries the game uses, and loading it
// at process start would hold up the window. preload() opens it on a worker
// while the window opens; the first SVG waits for that if it is still going.

#include "platform/VectorImage.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>

#include "platform/os/RuntimeLibrary.h"

namespace veldar::vector_image {

namespace {

// The few entry points used here, from librsvg and the libraries it brings.
struct Library {
    decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size = nullptr;
    decltype(&rsvg_handle_get_geometry_for_layer) geometry_for_layer = nullptr;
    decltype(&rsvg_handle_render_document) render_document = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&cairo_image_surface_create) surface_create = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_surface_flush) surface_flush = nullptr;
    decltype(&cairo_image_surface_get_data) surface_data = nullptr;
    decltype(&cairo_image_surface_get_stride) surface_stride = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    bool ok = false;
};

Library open_library() {
    Library lib;
    RuntimeLibrary so("librsvg-2.so.2", "SVG icons cannot be drawn");
    so.take(lib.new_from_data, "rsvg_handle_new_from_data");
    so.take(lib.intrinsic_size, "rsvg_handle_get_intrinsic_size_in_pixels");
    so.take(lib.geometry_for_layer, "rsvg_handle_get_geometry_for_layer");
    so.take(lib.render_document, "rsvg_handle_render_document");
    so.take(lib.error_free, "g_error_free");
    so.take(lib.object_unref, "g_object_unref");
    so.take(lib.surface_create, "cairo_image_surface_create");
    so.take(lib.create, "cairo_create");
    so.take(lib.surface_flush, "cairo_surface_flush");
    so.take(lib.surface_data, "cairo_image_surface_get_data");
    so.take(lib.surface_stride, "cairo_image_surface_get_stride");
    so.take(lib.destroy, "cairo_destroy");
    so.take(lib.surface_destroy, "cairo_surface_destroy");
    lib.ok = so.complete();
    return lib;
}

// Opened once, by whichever thread asks first; the others wait for it.
const Library& library() {
    static const Library lib = open_library();
    return lib;
}

}  // namespace

struct Handle {
    RsvgHandle* svg = nullptr;
};

void preload() {
    // Kept until exit, whose clean-up waits for a load still running.
    static std::future<void> loading = std::async(std::launch::async, [] { library(); });
}

Handle* open(std::string_view, const std::string& bytes, int& width, int& height) {
    const Library& lib = library();
    if (!lib.ok) return nullptr;
    GError* err = nullptr;
    RsvgHandle* h = lib.new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &err);
    if (!h) {
        if (err) lib.error_free(err);
        return nullptr;
    }
    gdouble w = 0, hgt = 0;
    if (!lib.intrinsic_size(h, &w, &hgt) || w <= 0 || hgt <= 0) {
        RsvgRectangle viewport{0, 0, 512, 512}, ink{}, logical{};
        if (lib.geometry_for_layer(h, nullptr, &viewport, &ink, &logical, nullptr)) {
            w = logical.width;
            hgt = logical.height;
        }
        if (w <= 0 || hgt <= 0) w = hgt = 512;
    }
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(hgt));
    return new Handle{h};
}

bool rasterize(const Handle* handle, int w, int h, std::vector<std::uint8_t>& out) {
    if (!handle || w <= 0 || h <= 0) return false;
    const Library& lib = library();  // a handle exists: the library is open
    cairo_surface_t* surface = lib.surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = lib.create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    GError* err = nullptr;
    const bool ok = lib.render_document(handle->svg, cr, &viewport, &err);
    if (err) lib.error_free(err);
    lib.surface_flush(surface);
    out.resize(static_cast<std::size_t>(w) * h * 4);
    const unsigned char* src = lib.surface_data(surface);
    const int stride = lib.surface_stride(surface);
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
    lib.destroy(cr);
    lib.surface_destroy(surface);
    return ok;
}

void close(Handle* handle) {
    if (!handle) return;
    library().object_unref(handle->svg);
    delete handle;
}

}  // namespace veldar::vector_image
