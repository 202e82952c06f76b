/*
 * Derives the high-contrast palette and the large type scale from the default tables and swaps the
 * active tables when a switch changes. Both setters go through apply, which does nothing if
 * neither flag moves. Otherwise it stores the flags, copies the matching tables into place, raises
 * the revision and only then emits, so listeners that rebuild already read the new look.
 */
#include "ui/kit/Theme.h"

#include <algorithm>
#include <cstddef>

#include "ui/kit/Palette.h"
#include "ui/kit/TypeScale.h"

namespace veldar {

namespace {

// Starts from a copy of the default table, so a colour not assigned below keeps its default value
// in high contrast too.
constexpr PaletteTable make_high_contrast_palette() {
    PaletteTable p = DEFAULT_PALETTE;
    // Slabs behind text: darker and closer to black, so every ink reads on them.
    p.bg_dark = Color::hex("05080B");
    p.panel_dark = Color::hex("080D11");
    p.panel_deep = Color::hex("05090C");
    p.card_frame = Color::hex("10171C");
    p.row_fill = Color::hex("0A1217");
    p.sheet_fill = Color::hex("070C10");
    p.track_fill = Color::hex("04080A");
    p.input_fill = Color::hex("05090C");
    p.input_focus_fill = Color::hex("0B141A");
    p.splash_card_fill = Color::hex("070C10");
    p.locked_row_fill = Color::hex("080D10");
    p.diary_fill = Color::hex("0A1217");
    p.character_fill = Color::hex("0B1419");
    p.character_fill_unmet = Color::hex("080D10");
    p.figure_fill = Color::hex("0E0D0B");
    p.pillar_medallion = Color::hex("070C10");
    // Secondary, locked, hint and disabled inks: at least 4.5 : 1 on those slabs.
    p.cream = Color::hex("FFFBF2");
    p.cream_muted = Color::hex("DCD4C0");
    p.gold_dim = Color::hex("D0AE5E");
    p.crimson = Color::hex("FF6B6B");
    p.title_pillar_name = Color::hex("DCD4C0");
    p.placeholder = Color::hex("A7B2BA");
    p.offer_cell_label = Color::hex("E2DACA");
    p.chapter_built_text = Color::hex("CBD4DA");
    p.chapter_to_come_text = Color::hex("C3CCD2");
    p.pillar_name = Color::hex("EEE8D6");
    p.locked_accent = Color::hex("8A96A0");
    p.locked_icon = Color::hex("8A96A0");
    p.locked_title = Color::hex("BBC5CB");
    p.locked_desc = Color::hex("A9B4BB");
    p.character_border_unmet = Color::hex("6F7C85");
    p.unmet_name = Color::hex("B6C0C7");
    p.unmet_role = Color::hex("A3AEB5");
    // The paper's inks darker still against the cream sheet.
    p.paper_ink = Color::hex("120E0A");
    p.paper_story_ink = Color::hex("1A1610");
    p.paper_red_ink = Color::hex("861010");
    p.paper_brown_ink = Color::hex("453818");
    return p;
}

// Small steps grow most; a step never shrinks.
constexpr float larger(float size, float factor, float floor) { return std::max(size, std::max(size * factor, floor)); }

constexpr TypeScaleTable make_large_type_scale() {
    TypeScaleTable t = DEFAULT_TYPE_SCALE;
    // The floor decides for small sizes and the factor for the rest: 10 becomes 22 (13 is below
    // the floor), while 20 becomes 26.
    for (float* step : {&t.fine, &t.micro, &t.caption, &t.small, &t.note, &t.body, &t.body_large, &t.label})
        *step = larger(*step, 1.3f, 22);
    for (float* step : {&t.lead, &t.tag, &t.subhead, &t.choice, &t.heading, &t.heading_large})
        *step = larger(*step, 1.2f, 24);
    // With a floor of 0 only the factor counts here.
    for (float* step : {&t.stamp, &t.score, &t.name, &t.title, &t.title_large, &t.headline, &t.display_small})
        *step = larger(*step, 1.1f, 0);
    // A step never falls below the one before it.
    float* steps = &t.fine;
    // Reads the table as a row of floats in declaration order, so a member added to TypeScaleTable
    // must be a float and stand at its place in the size order. Each step is compared with the one
    // already raised, so a lift carries on: 26, 24, 25 becomes 26, 26, 26.
    for (std::size_t i = 1; i < sizeof(TypeScaleTable) / sizeof(float); ++i) steps[i] = std::max(steps[i], steps[i - 1]);
    return t;
}

}  // namespace

const PaletteTable HIGH_CONTRAST_PALETTE = make_high_contrast_palette();
const TypeScaleTable LARGE_TYPE_SCALE = make_large_type_scale();

}  // namespace veldar

namespace veldar::theme {

namespace {
bool g_high_contrast = false;
bool g_large_text = false;
std::uint64_t g_revision = 0;

void apply(bool high_contrast_on, bool large_text_on) {
    // Setting a flag to the value it already has must not emit, or each such call would make the
    // screens rebuild for nothing.
    if (high_contrast_on == g_high_contrast && large_text_on == g_large_text) return;
    g_high_contrast = high_contrast_on;
    g_large_text = large_text_on;
    active_palette = g_high_contrast ? HIGH_CONTRAST_PALETTE : DEFAULT_PALETTE;
    active_type_scale = g_large_text ? LARGE_TYPE_SCALE : DEFAULT_TYPE_SCALE;
    // Raised before the emit, so a screen that notes revision() while it rebuilds records the look
    // it was built in.
    ++g_revision;
    changed().emit();
}
}  // namespace

// Each setter passes the other flag on unchanged, so the two combine freely; switching both on is
// two changes and two emits.
void set_high_contrast(bool on) { apply(on, g_large_text); }
bool high_contrast() { return g_high_contrast; }
void set_large_text(bool on) { apply(g_high_contrast, on); }
bool large_text() { return g_large_text; }
std::uint64_t revision() { return g_revision; }

Signal<>& changed() {
    // Created on first call, so code that connects during static initialisation still finds a
    // constructed signal.
    static Signal<> signal;
    return signal;
}

}  // namespace veldar::theme
