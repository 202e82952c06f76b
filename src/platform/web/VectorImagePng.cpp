// Vector images in the browser build: no SVG rasteriser runs in WebAssembly,
// so the asset tools rasterise each icon at a few sizes beside its file
// ("flame.svg@64.png" ...) and an icon is drawn from the smallest of those
// that is at least as large as it shows, reduced with an area filter in
// premultiplied alpha so the edges stay clean.

#include "platform/VectorImage.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/ResourceFS.h"

namespace veldar::vector_image {
namespace {

// A number attribute of the <svg> element ("width", "height"), or the size
// part of its viewBox; 0 when absent.
float svg_attribute(std::string_view tag, std::string_view name, int index = 0) {
    const std::string key = std::string(" ") + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return 0;
    std::string_view rest = tag.substr(at + key.size());
    rest = rest.substr(0, rest.find('"'));
    for (int i = 0; i <= index; ++i) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) rest.remove_prefix(1);
        const std::string text(rest);
        char* end = nullptr;
        const float v = std::strtof(text.c_str(), &end);
        if (end == text.c_str()) return 0;
        if (i == index) return v;
        rest.remove_prefix(static_cast<std::size_t>(end - text.c_str()));
    }
    return 0;
}

// One axis of an area filter: each output sample is the coverage-weighted
// mean of the input samples under it (a box of in/out samples), or a linear
// blend when enlarging.
void resample_axis(const std::vector<float>& in, int in_len, int lines, int out_len, std::vector<float>& out,
                   bool along_rows) {
    const int in_w = along_rows ? in_len : lines;
    const int out_w = along_rows ? out_len : lines;
    out.assign(static_cast<std::size_t>(out_len) * lines * 4, 0.0f);
    const double step = static_cast<double>(in_len) / out_len;
    for (int line = 0; line < lines; ++line) {
        for (int o = 0; o < out_len; ++o) {
            float acc[4] = {0, 0, 0, 0};
            double total = 0;
            auto add = [&](int i, double weight) {
                const std::size_t idx = along_rows ? (static_cast<std::size_t>(line) * in_w + i) * 4
                                                   : (static_cast<std::size_t>(i) * in_w + line) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += static_cast<float>(in[idx + c] * weight);
                total += weight;
            };
            if (step >= 1.0) {
                const double a = o * step, b = a + step;
                for (int i = static_cast<int>(a); i < std::min(in_len, static_cast<int>(std::ceil(b))); ++i)
                    add(i, std::min<double>(b, i + 1) - std::max<double>(a, i));
            } else {
                const double centre = (o + 0.5) * step - 0.5;
                const int i0 = std::clamp(static_cast<int>(std::floor(centre)), 0, in_len - 1);
                const int i1 = std::min(i0 + 1, in_len - 1);
                const double t = std::clamp(centre - i0, 0.0, 1.0);
                add(i0, 1 - t);
                add(i1, t);
            }
            const std::size_t idx = along_rows ? (static_cast<std::size_t>(line) * out_w + o) * 4
                                               : (static_cast<std::size_t>(o) * out_w + line) * 4;
            for (int c = 0; c < 4; ++c) out[idx + c] = total > 0 ? static_cast<float>(acc[c] / total) : 0.0f;
        }
    }
}

}  // namespace

struct Handle {
    std::string path;
    std::vector<int> sizes;  // the rasters that exist, smallest first
};

void preload() {}  // nothing to load: the rasters are plain PNGs

Handle* open(std::string_view path, const std::string& bytes, int& width, int& height) {
    auto handle = std::make_unique<Handle>();
    handle->path = std::string(path);
    for (const int size : RASTER_SIZES)
        if (ResourceFS::instance().exists(raster_name(handle->path, size))) handle->sizes.push_back(size);
    if (handle->sizes.empty()) return nullptr;
    const std::size_t start = bytes.find("<svg");
    const std::string_view tag = start == std::string::npos
                                     ? std::string_view()
                                     : std::string_view(bytes).substr(start, bytes.find('>', start) - start);
    float w = svg_attribute(tag, "width"), h = svg_attribute(tag, "height");
    if (w <= 0 || h <= 0) {
        w = svg_attribute(tag, "viewBox", 2);
        h = svg_attribute(tag, "viewBox", 3);
    }
    if (w <= 0 || h <= 0) w = h = 512;
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
    return handle.release();
}

bool rasterize(const Handle* handle, int w, int h, std::vector<std::uint8_t>& out) {
    if (!handle || w <= 0 || h <= 0) return false;
    const int want = std::max(w, h);
    int size = handle->sizes.back();
    for (const int s : handle->sizes)
        if (s >= want) {
            size = s;
            break;
        }
    const auto bytes = ResourceFS::instance().read(raster_name(handle->path, size));
    if (!bytes) return false;
    int sw = 0, sh = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                                          &sw, &sh, &n, 4);
    if (!data) return false;
    std::vector<float> premul(static_cast<std::size_t>(sw) * sh * 4);
    for (std::size_t i = 0; i < premul.size(); i += 4) {
        const float a = data[i + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) premul[i + c] = data[i + c] / 255.0f * a;
        premul[i + 3] = a;
    }
    stbi_image_free(data);
    std::vector<float> across, both;
    resample_axis(premul, sw, sh, w, across, true);
    resample_axis(across, sh, w, h, both, false);
    out.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const float a = both[i + 3];
        for (int c = 0; c < 3; ++c)
            out[i + c] = static_cast<std::uint8_t>(std::lround(std::clamp(a > 0 ? both[i + c] / a : 0.0f, 0.0f, 1.0f) * 255));
        out[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    return true;
}

void close(Handle* handle) { delete handle; }

}  // namespace veldar::vector_image
