#pragma once
// JPEG decoding a row at a time, reduced on the way to no more pixels than
// a picture can show: a large photograph never sits whole in memory.
//
//   int w = 0, h = 0;
//   std::uint8_t* rgba = decode_jpeg_reduced(bytes, 720, 1280, w, h);  // malloc'd, or nullptr
//
// Up to three halvings come from the decoder's reduced inverse DCT (a
// quarter of the work each; within a level or two of the renderer's 2×2
// averages), any further ones average 2×2 blocks as the renderer does. The desktop's only: the
// browser build decodes whole pictures.

#include <cstdint>
#include <string_view>

namespace veldar {

// RGBA8 pixels (straight alpha, rows top to bottom) of the JPEG in `bytes`,
// halved while the picture is at least twice `limit_w`×`limit_h` (no
// halving when either is 0), then halved further by 2×2 averages while it
// is at least twice `drawn_w`×`drawn_h` (the renderer's own halving for a
// picture drawn at that size, done on the way: the same pixels, without the
// whole picture in memory; how many of those goes to `halvings_for_drawn`).
// nullptr when the data is not a JPEG this
// decoder reads cleanly (CMYK, damaged) or is larger than `max_side`.
std::uint8_t* decode_jpeg_reduced(std::string_view bytes, int limit_w, int limit_h, int max_side, int& out_w, int& out_h,
                                  int drawn_w = 0, int drawn_h = 0, int* halvings_for_drawn = nullptr);

// How many halvings take a w×h picture down towards limit_w×limit_h.
int halvings_towards(int w, int h, int limit_w, int limit_h);

}  // namespace veldar
