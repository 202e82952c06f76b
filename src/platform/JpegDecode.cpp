#include "platform/JpegDecode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace veldar {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decode, which frees what it holds.
struct ErrorJump {
    jpeg_error_mgr base;
    std::jmp_buf back;
};

[[noreturn]] void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

void no_message(j_common_ptr) {}

// What the decode holds, freed on every way out. Kept out of the function
// that calls setjmp, so a jump back finds it as it was last written.
struct Held {
    std::uint8_t* out = nullptr;
    std::uint8_t* rows = nullptr;  // the scanline, then each level's pending row and its halved row
    int for_drawn = 0;             // halvings for the drawn size
};

// Rows arrive at level 0 (full size); two rows of a level make one of the
// next; rows of the last level are the output.
struct Cascade {
    int levels = 0;
    int width[32] = {};
    std::uint8_t* pending[32] = {};
    std::uint8_t* halved[32] = {};
    bool has[32] = {};
    std::uint8_t* out = nullptr;
    int out_rows = 0, out_y = 0;

    void feed(const std::uint8_t* row, int level) {
        while (level < levels) {
            if (!has[level]) {
                std::memcpy(pending[level], row, static_cast<std::size_t>(width[level]) * 4);
                has[level] = true;
                return;
            }
            has[level] = false;
            const std::uint8_t* r0 = pending[level];
            const std::uint8_t* r1 = row;
            std::uint8_t* d = halved[level + 1];
            const int hw = width[level + 1];
            for (int x = 0; x < hw; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int i = x * 8 + c;
                    d[x * 4 + c] = static_cast<std::uint8_t>((r0[i] + r0[i + 4] + r1[i] + r1[i + 4] + 2) / 4);
                }
            row = d;
            ++level;
        }
        if (out_y < out_rows)
            std::memcpy(out + static_cast<std::size_t>(out_y++) * width[levels] * 4, row, static_cast<std::size_t>(width[levels]) * 4);
    }
};

bool decode_into(jpeg_decompress_struct& info, Held& held, int limit_w, int limit_h, int drawn_w, int drawn_h, int max_side,
                 int& out_w, int& out_h, int& for_drawn) {
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // Four-channel JPEGs have no conversion to RGBA here.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return false;
    const int w = static_cast<int>(info.image_width), h = static_cast<int>(info.image_height);
    if (w <= 0 || h <= 0 || w > max_side || h > max_side) return false;
    info.out_color_space = JCS_EXT_RGBA;
    // The first three halvings come from the decoder's reduced inverse DCT,
    // which reads a quarter of the pixels for each (within a level or two
    // of averaging the whole picture); any further ones average 2×2 blocks.
    const int halvings = halvings_towards(w, h, limit_w, limit_h);
    const int scaled = std::min(halvings, 3);
    info.scale_num = 1;
    info.scale_denom = 1u << scaled;
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || info.output_width == 0 || info.output_height == 0) return false;

    Cascade cascade;
    cascade.levels = halvings - scaled;
    cascade.width[0] = static_cast<int>(info.output_width);
    int rows_h = static_cast<int>(info.output_height);
    std::size_t row_bytes = static_cast<std::size_t>(cascade.width[0]) * 4;  // the scanline
    for (int i = 1; i <= cascade.levels; ++i) {
        cascade.width[i] = cascade.width[i - 1] / 2;
        rows_h /= 2;
    }
    // Then as the renderer would halve it for the size it is drawn at.
    if (drawn_w > 0 && drawn_h > 0)
        while (cascade.levels < 31 && cascade.width[cascade.levels] >= 2 * drawn_w && rows_h >= 2 * drawn_h) {
            ++cascade.levels;
            ++for_drawn;
            cascade.width[cascade.levels] = cascade.width[cascade.levels - 1] / 2;
            rows_h /= 2;
        }
    for (int i = 0; i < cascade.levels; ++i) row_bytes += static_cast<std::size_t>(cascade.width[i] + cascade.width[i + 1]) * 4;
    held.rows = static_cast<std::uint8_t*>(std::malloc(row_bytes));
    held.out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(cascade.width[cascade.levels]) * rows_h * 4));
    if (!held.rows || !held.out) return false;
    std::uint8_t* at = held.rows + static_cast<std::size_t>(cascade.width[0]) * 4;
    for (int i = 0; i < cascade.levels; ++i) {
        cascade.pending[i] = at;
        at += static_cast<std::size_t>(cascade.width[i]) * 4;
        cascade.halved[i + 1] = at;
        at += static_cast<std::size_t>(cascade.width[i + 1]) * 4;
    }
    cascade.out = held.out;
    cascade.out_rows = rows_h;
    while (info.output_scanline < info.output_height) {
        // Without halving the rows go straight to their place.
        JSAMPROW row = cascade.levels == 0 ? held.out + static_cast<std::size_t>(info.output_scanline) * cascade.width[0] * 4 : held.rows;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        if (cascade.levels > 0) cascade.feed(row, 0);
    }
    jpeg_finish_decompress(&info);
    out_w = cascade.width[cascade.levels];
    out_h = rows_h;
    return true;
}

}  // namespace

int halvings_towards(int w, int h, int limit_w, int limit_h) {
    if (limit_w <= 0 || limit_h <= 0) return 0;
    int n = 0;
    while (w >= 2 * limit_w && h >= 2 * limit_h && n < 31) {
        w /= 2;
        h /= 2;
        ++n;
    }
    return n;
}

std::uint8_t* decode_jpeg_reduced(std::string_view bytes, int limit_w, int limit_h, int max_side, int& out_w, int& out_h,
                                  int drawn_w, int drawn_h, int* halvings_for_drawn) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return nullptr;
    jpeg_decompress_struct info{};
    ErrorJump error{};
    Held held;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jump_back;
    error.base.output_message = no_message;
    jpeg_create_decompress(&info);
    bool ok = false;
    if (setjmp(error.back) == 0) {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
        // A warning is damaged data that libjpeg papers over: the caller's
        // whole-picture decoder judges it instead.
        ok = decode_into(info, held, limit_w, limit_h, drawn_w, drawn_h, max_side, out_w, out_h, held.for_drawn) && error.base.num_warnings == 0;
    }
    jpeg_destroy_decompress(&info);
    std::free(held.rows);
    if (halvings_for_drawn) *halvings_for_drawn = ok ? held.for_drawn : 0;
    if (ok) return held.out;
    std::free(held.out);
    return nullptr;
}

}  // namespace veldar
