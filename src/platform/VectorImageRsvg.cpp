#include "platform/VectorImage.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace veldar::vector_image {

struct Handle {
    RsvgHandle* svg = nullptr;
};

Handle* open(std::string_view, const std::string& bytes, int& width, int& height) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &err);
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
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(hgt));
    return new Handle{h};
}

bool rasterize(const Handle* handle, int w, int h, std::vector<std::uint8_t>& out) {
    if (!handle || w <= 0 || h <= 0) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(handle->svg, cr, &viewport, &err);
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

void close(Handle* handle) {
    if (!handle) return;
    g_object_unref(handle->svg);
    delete handle;
}

}  // namespace veldar::vector_image
