#pragma once
// The vector images behind Image (the SVG icons): opened once from the file's
// bytes, then rasterised at each pixel size the renderer draws them at. The
// desktop rasterises the SVG itself; the browser build, where no SVG
// rasteriser runs, scales the PNGs the asset tools made of it beside the file
// ("icons/flame.svg@64.png", "@128", ...).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veldar::vector_image {

struct Handle;

// The browser build's pictures of an SVG: the long side in pixels of each
// (tools/assets/rasterize_icons.sh makes the same), and the name of one.
inline constexpr int RASTER_SIZES[] = {32, 64, 128, 256, 512};
inline std::string raster_name(std::string_view svg_path, int size) {
    return std::string(svg_path) + "@" + std::to_string(size) + ".png";
}

// Starts getting the rasteriser ready on a worker thread (the desktop's is a
// large library, opened at run time), so that the first SVG waits for less
// of it or none. Once per process; later calls do nothing.
void preload();
// Null when the file cannot be drawn. Sets the natural size in pixels.
Handle* open(std::string_view path, const std::string& bytes, int& width, int& height);
// RGBA8, straight alpha, rows top to bottom, exactly w×h.
bool rasterize(const Handle* handle, int w, int h, std::vector<std::uint8_t>& out_rgba);
void close(Handle* handle);

}  // namespace veldar::vector_image
