#pragma once
// The game's named colours, every one named for its use. The four rules by
// which screens derive new ones (lightened, darkened, mixed, scaled) are
// members of Color.
//
// Sections: the palette table · the default and high-contrast tables · the
// active table and the COL_ names that read it.
//
// COL_ names are references into the active table, so a screen built after
// the look changes (see ui/kit/Theme.h) picks up the other table without a
// line of its own. Code that needs a colour at compile time reads
// DEFAULT_PALETTE.

#include "content/Tables.h"
#include "platform/Geometry.h"

namespace veldar {

// A content colour (six hex digits in the data) as a drawing colour.
constexpr Color color_of(const Rgb& c, float alpha = 1.0f) noexcept {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha};
}

struct PaletteTable {
    // The fourteen base colours every screen shares.
    Color bg_dark, panel_dark, panel_deep, card_frame;
    Color cream, cream_muted;
    Color gold, gold_bright, gold_deep, gold_dim;
    Color emerald, emerald_deep, crimson, crimson_deep;

    // Shared accents.
    Color gold_lip;          // the gold brown edge under raised gold and dark slabs
    Color gold_lip_pressed;  // the same edge, darker, when the slab is pressed in
    Color gold_face;         // the face of a gold slab
    Color gold_ink;          // dark text on a gold face
    Color gold_ink_glow;     // the halo around that text
    Color success_ink;       // light green text on a success panel
    Color failure_ink;       // light red text on a failure panel
    Color row_fill;          // a list row's slab in the codex
    Color sheet_fill;        // a modal's sheet
    Color track_fill;        // an empty progress track
    Color backdrop_play;     // the backdrop shader's tint per screen
    Color backdrop_setup;
    Color backdrop_offers;

    // Title and setup.
    Color title_pillar_name;
    Color input_fill, input_focus_fill, placeholder;
    Color setup_selected_border;

    // Offers.
    Color offer_selected_border;
    Color offer_cell_label;

    // Chapter splash.
    Color splash_card_fill;

    // Play screen.
    Color scoreboard_default;  // the scoreboard when the club has no colour
    Color scoreboard_shade;    // what the scoreboard's colour is mixed toward
    Color score_us, score_rival;
    Color chapter_built_text, chapter_played_text, chapter_to_come_text;
    Color crisis_tag_text;

    // Pillars.
    Color pillar_glow, pillar_preview_dot, pillar_medallion, pillar_gauge_fill, pillar_name;
    Color pillar_rise, pillar_fall;

    // Card rim.
    Color rim_amber, rim_green, rim_neutral;

    // Codex.
    Color locked_accent, locked_icon, locked_title, locked_desc;
    Color locked_row_fill;
    Color diary_fill;
    Color character_fill, character_fill_unmet, character_border_unmet;
    Color unmet_name, unmet_role;

    // Dismissal paper.
    Color paper, paper_ink, paper_headline_ink, paper_story_ink, paper_red_ink, paper_brown_ink;
    Color photo_frame, photo_frame_edge;
    Color stamp_red, stamp_edge, stamp_ink;
    Color figure_fill;

    // Update dialog.
    Color update_ring_fill;

    // Cinematic seal.
    Color seal_face, seal_icon;

    // Particles.
    Color burst_positive, burst_negative;
    Color confetti_spark, goal_spark, danger_spark, danger_flame;
};

inline constexpr PaletteTable DEFAULT_PALETTE{
    .bg_dark = Color::hex("0B1116"),
    .panel_dark = Color::hex("111A21"),
    .panel_deep = Color::hex("0D151B"),
    .card_frame = Color::hex("1B242B"),
    .cream = Color::hex("F5EFE0"),
    .cream_muted = Color::hex("B9B09A"),
    .gold = Color::hex("E6B846"),
    .gold_bright = Color::hex("FFE285"),
    .gold_deep = Color::hex("8A5E14"),
    .gold_dim = Color::hex("8A6E31"),
    .emerald = Color::hex("2CC47F"),
    .emerald_deep = Color::hex("125E3B"),
    .crimson = Color::hex("E34B4B"),
    .crimson_deep = Color::hex("781B1B"),

    .gold_lip = Color::hex("8F6012"),
    .gold_lip_pressed = Color::hex("754E0C"),
    .gold_face = Color::hex("F0C14B"),
    .gold_ink = Color::hex("1D1304"),
    .gold_ink_glow = Color::hex("FFF0B8"),
    .success_ink = Color::hex("8EF5BF"),
    .failure_ink = Color::hex("FF9494"),
    .row_fill = Color::hex("142129"),
    .sheet_fill = Color::hex("0E181F"),
    .track_fill = Color::hex("091116"),
    .backdrop_play = Color::hex("1B4D36"),
    .backdrop_setup = Color::hex("163932"),
    .backdrop_offers = Color::hex("1B3646"),

    .title_pillar_name = Color::hex("A8A08E"),
    .input_fill = Color::hex("0C151B"),
    .input_focus_fill = Color::hex("121F28"),
    .placeholder = Color::hex("6B7780"),
    .setup_selected_border = Color::hex("B5801E"),

    .offer_selected_border = Color::hex("B8841E"),
    .offer_cell_label = Color::hex("C2BAA6"),

    .splash_card_fill = Color::hex("0D171D"),

    .scoreboard_default = Color::hex("0E3622"),
    .scoreboard_shade = Color::hex("081410"),
    .score_us = Color::hex("6EF2AF"),
    .score_rival = Color::hex("FF7A7A"),
    .chapter_built_text = Color::hex("6A7780"),
    .chapter_played_text = Color::hex("7BF0B8"),
    .chapter_to_come_text = Color::hex("606C75"),
    .crisis_tag_text = Color::hex("FF8A8A"),

    .pillar_glow = Color::hex("FFD98A"),
    .pillar_preview_dot = Color::hex("FFF7DC"),
    .pillar_medallion = Color::hex("0E161C"),
    .pillar_gauge_fill = Color::hex("F5EBD0"),
    .pillar_name = Color::hex("CFC7B2"),
    .pillar_rise = Color::hex("72FFB6"),
    .pillar_fall = Color::hex("FF7575"),

    .rim_amber = Color::hex("F0B85A"),
    .rim_green = Color::hex("4AD696"),
    .rim_neutral = Color::hex("FFF0A6"),

    .locked_accent = Color::hex("4C565E"),
    .locked_icon = Color::hex("3E4850"),
    .locked_title = Color::hex("6C7880"),
    .locked_desc = Color::hex("4C575E"),
    .locked_row_fill = Color::hex("0E161B"),
    .diary_fill = Color::hex("111D24"),
    .character_fill = Color::hex("15222A"),
    .character_fill_unmet = Color::hex("0F171C"),
    .character_border_unmet = Color::hex("28353D"),
    .unmet_name = Color::hex("5E6B73"),
    .unmet_role = Color::hex("434E55"),

    .paper = Color::hex("EFE6D2"),
    .paper_ink = Color::hex("241E17"),
    .paper_headline_ink = Color::hex("15110C"),
    .paper_story_ink = Color::hex("2E281F"),
    .paper_red_ink = Color::hex("A62323"),
    .paper_brown_ink = Color::hex("6E5A32"),
    .photo_frame = Color::hex("1E1A14"),
    .photo_frame_edge = Color::hex("0E0C09"),
    .stamp_red = Color::hex("B3261E"),
    .stamp_edge = Color::hex("F3D98B"),
    .stamp_ink = Color::hex("FFF3D6"),
    .figure_fill = Color::hex("1C1A16"),

    .update_ring_fill = Color::hex("1A3328"),

    .seal_face = Color::hex("D9A636"),
    .seal_icon = Color::hex("1A1204"),

    .burst_positive = Color::hex("54F5A2"),
    .burst_negative = Color::hex("FF5E5E"),
    .confetti_spark = Color::hex("FFF7C2"),
    .goal_spark = Color::hex("FFF4B8"),
    .danger_spark = Color::hex("FFB09E"),
    .danger_flame = Color::hex("E83232"),
};

// The same names for readers who need more than colour: secondary, locked,
// hint and disabled texts raised to at least 4.5 : 1 on the dark slabs, the
// slabs behind text darker and opaque, the paper's inks darker.
extern const PaletteTable HIGH_CONTRAST_PALETTE;

// The table the COL_ names read. Swapped only by the theme (ui/kit/Theme.h).
inline PaletteTable active_palette = DEFAULT_PALETTE;

inline const Color& COL_BG_DARK = active_palette.bg_dark;
inline const Color& COL_PANEL_DARK = active_palette.panel_dark;
inline const Color& COL_PANEL_DEEP = active_palette.panel_deep;
inline const Color& COL_CARD_FRAME = active_palette.card_frame;
inline const Color& COL_CREAM = active_palette.cream;
inline const Color& COL_CREAM_MUTED = active_palette.cream_muted;
inline const Color& COL_GOLD = active_palette.gold;
inline const Color& COL_GOLD_BRIGHT = active_palette.gold_bright;
inline const Color& COL_GOLD_DEEP = active_palette.gold_deep;
inline const Color& COL_GOLD_DIM = active_palette.gold_dim;
inline const Color& COL_EMERALD = active_palette.emerald;
inline const Color& COL_EMERALD_DEEP = active_palette.emerald_deep;
inline const Color& COL_CRIMSON = active_palette.crimson;
inline const Color& COL_CRIMSON_DEEP = active_palette.crimson_deep;

inline const Color& COL_GOLD_LIP = active_palette.gold_lip;
inline const Color& COL_GOLD_LIP_PRESSED = active_palette.gold_lip_pressed;
inline const Color& COL_GOLD_FACE = active_palette.gold_face;
inline const Color& COL_GOLD_INK = active_palette.gold_ink;
inline const Color& COL_GOLD_INK_GLOW = active_palette.gold_ink_glow;
inline const Color& COL_SUCCESS_INK = active_palette.success_ink;
inline const Color& COL_FAILURE_INK = active_palette.failure_ink;
inline const Color& COL_ROW_FILL = active_palette.row_fill;
inline const Color& COL_SHEET_FILL = active_palette.sheet_fill;
inline const Color& COL_TRACK_FILL = active_palette.track_fill;
inline const Color& COL_BACKDROP_PLAY = active_palette.backdrop_play;
inline const Color& COL_BACKDROP_SETUP = active_palette.backdrop_setup;
inline const Color& COL_BACKDROP_OFFERS = active_palette.backdrop_offers;

inline const Color& COL_TITLE_PILLAR_NAME = active_palette.title_pillar_name;
inline const Color& COL_INPUT_FILL = active_palette.input_fill;
inline const Color& COL_INPUT_FOCUS_FILL = active_palette.input_focus_fill;
inline const Color& COL_PLACEHOLDER = active_palette.placeholder;
inline const Color& COL_SETUP_SELECTED_BORDER = active_palette.setup_selected_border;

inline const Color& COL_OFFER_SELECTED_BORDER = active_palette.offer_selected_border;
inline const Color& COL_OFFER_CELL_LABEL = active_palette.offer_cell_label;

inline const Color& COL_SPLASH_CARD_FILL = active_palette.splash_card_fill;

inline const Color& COL_SCOREBOARD_DEFAULT = active_palette.scoreboard_default;
inline const Color& COL_SCOREBOARD_SHADE = active_palette.scoreboard_shade;
inline const Color& COL_SCORE_US = active_palette.score_us;
inline const Color& COL_SCORE_RIVAL = active_palette.score_rival;
inline const Color& COL_CHAPTER_BUILT_TEXT = active_palette.chapter_built_text;
inline const Color& COL_CHAPTER_PLAYED_TEXT = active_palette.chapter_played_text;
inline const Color& COL_CHAPTER_TO_COME_TEXT = active_palette.chapter_to_come_text;
inline const Color& COL_CRISIS_TAG_TEXT = active_palette.crisis_tag_text;

inline const Color& COL_PILLAR_GLOW = active_palette.pillar_glow;
inline const Color& COL_PILLAR_PREVIEW_DOT = active_palette.pillar_preview_dot;
inline const Color& COL_PILLAR_MEDALLION = active_palette.pillar_medallion;
inline const Color& COL_PILLAR_GAUGE_FILL = active_palette.pillar_gauge_fill;
inline const Color& COL_PILLAR_NAME = active_palette.pillar_name;
inline const Color& COL_PILLAR_RISE = active_palette.pillar_rise;
inline const Color& COL_PILLAR_FALL = active_palette.pillar_fall;

inline const Color& COL_RIM_AMBER = active_palette.rim_amber;
inline const Color& COL_RIM_GREEN = active_palette.rim_green;
inline const Color& COL_RIM_NEUTRAL = active_palette.rim_neutral;

inline const Color& COL_LOCKED_ACCENT = active_palette.locked_accent;
inline const Color& COL_LOCKED_ICON = active_palette.locked_icon;
inline const Color& COL_LOCKED_TITLE = active_palette.locked_title;
inline const Color& COL_LOCKED_DESC = active_palette.locked_desc;
inline const Color& COL_LOCKED_ROW_FILL = active_palette.locked_row_fill;
inline const Color& COL_DIARY_FILL = active_palette.diary_fill;
inline const Color& COL_CHARACTER_FILL = active_palette.character_fill;
inline const Color& COL_CHARACTER_FILL_UNMET = active_palette.character_fill_unmet;
inline const Color& COL_CHARACTER_BORDER_UNMET = active_palette.character_border_unmet;
inline const Color& COL_UNMET_NAME = active_palette.unmet_name;
inline const Color& COL_UNMET_ROLE = active_palette.unmet_role;

inline const Color& COL_PAPER = active_palette.paper;
inline const Color& COL_PAPER_INK = active_palette.paper_ink;
inline const Color& COL_PAPER_HEADLINE_INK = active_palette.paper_headline_ink;
inline const Color& COL_PAPER_STORY_INK = active_palette.paper_story_ink;
inline const Color& COL_PAPER_RED_INK = active_palette.paper_red_ink;
inline const Color& COL_PAPER_BROWN_INK = active_palette.paper_brown_ink;
inline const Color& COL_PHOTO_FRAME = active_palette.photo_frame;
inline const Color& COL_PHOTO_FRAME_EDGE = active_palette.photo_frame_edge;
inline const Color& COL_STAMP_RED = active_palette.stamp_red;
inline const Color& COL_STAMP_EDGE = active_palette.stamp_edge;
inline const Color& COL_STAMP_INK = active_palette.stamp_ink;
inline const Color& COL_FIGURE_FILL = active_palette.figure_fill;

inline const Color& COL_UPDATE_RING_FILL = active_palette.update_ring_fill;

inline const Color& COL_SEAL_FACE = active_palette.seal_face;
inline const Color& COL_SEAL_ICON = active_palette.seal_icon;

inline const Color& COL_BURST_POSITIVE = active_palette.burst_positive;
inline const Color& COL_BURST_NEGATIVE = active_palette.burst_negative;
inline const Color& COL_CONFETTI_SPARK = active_palette.confetti_spark;
inline const Color& COL_GOAL_SPARK = active_palette.goal_spark;
inline const Color& COL_DANGER_SPARK = active_palette.danger_spark;
inline const Color& COL_DANGER_FLAME = active_palette.danger_flame;

}  // namespace veldar
