#pragma once
// What the text's files share: loaded font files and their sized instances
// (the FreeType and HarfBuzz objects). Only src/platform/text includes it.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MULTIPLE_MASTERS_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace veldar {

namespace text {

struct FontFile {
    std::string path;
    std::string bytes;
    bool has_weight_axis = false;
    bool is_color = false;
};

FT_Library ft_library();

// Files stay loaded for the life of the process: faces are few and shared.
// A cache reset only forgets the lookup; the bytes stay, because faces and
// atlas entries made from them still point into them.
std::map<std::string, std::unique_ptr<FontFile>>& font_files();
std::vector<std::unique_ptr<FontFile>>& retired_font_files();

// A font file from the resources, or from the system when `system`; null
// when it is missing or no face. Loaded once, then looked up.
FontFile* load_file(const std::string& path, bool system);

// Sizes and weights in quarter steps, as the caches key them.
inline std::uint32_t quantize(float v) { return static_cast<std::uint32_t>(std::lround(v * 4.0f)); }

}  // namespace text

struct FaceInstance {
    text::FontFile* file = nullptr;
    float weight = 0;
    float size = 0;          // requested pixel size
    float unit_scale = 1;    // pixels per shaped unit (bitmap strikes are scaled)
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    float ascent = 0, descent = 0;

    ~FaceInstance() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
};

namespace text {

// The instance of `file` at a weight and pixel size, made on first use.
FaceInstance* instance_of(FontFile* file, float weight, float size);

}  // namespace text
}  // namespace veldar
