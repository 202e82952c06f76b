// The text shaper: any bytes, at any size, wrap width and alignment, shape
// into lines whose glyphs all lie in the layout, and rasterise.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/Text.h"

using namespace veldar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const FontRef fonts[] = {Font::default_font(), Font::load("assets/fonts/PlusJakartaSans.ttf", 800),
                                    Font::load("assets/fonts/BarlowCondensed-Bold.ttf")};
    const FontRef& font = fonts[data[0] % 3];
    TextOptions options;
    options.size = 4.0f + static_cast<float>(data[1] % 120);
    options.wrap_width = data[2] < 64 ? 0.0f : static_cast<float>(data[2]) * 3.0f;
    options.align = static_cast<HAlign>(data[3] % 3);
    options.line_spacing = static_cast<float>(data[3] / 3 % 8);
    TextLayout layout;
    font->layout(fuzz::as_text(data + 4, size - 4), options, layout);

    std::size_t counted = 0;
    for (const auto& line : layout.lines) {
        if (line.first + line.count > layout.glyphs.size()) std::abort();
        counted += line.count;
    }
    if (counted > layout.glyphs.size() || !std::isfinite(layout.size.x) || !std::isfinite(layout.size.y)) std::abort();
    // The first glyphs as the renderer would ask for them.
    for (std::size_t i = 0; i < layout.glyphs.size() && i < 24; ++i) {
        const auto& g = layout.glyphs[i];
        if (!std::isfinite(g.x) || !std::isfinite(g.y)) std::abort();
        if (g.face) GlyphAtlas::instance().get(face_at_size(g.face, options.size), g.glyph, options.size, i % 2 ? 2.0f : 0.0f);
    }
    return 0;
}
