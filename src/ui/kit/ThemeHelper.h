#pragma once
// The game's visual vocabulary: the five faces, the two box factories, the four
// button styles and the tactile feedback every styled button gets. Never
// instantiated; reached by name from every screen.
//
//   auto& play = column.add<Button>("PlayButton", "KARİYERE BAŞLA");
//   ThemeHelper::style_gold_button(play, 28, 18);
//   ThemeHelper::style_button(tab, ThemeHelper::ButtonStyle::Ghost, 15, 12);  // the same, by value
//   panel.style = ThemeHelper::make_3d_panel(COL_PANEL_DARK, COL_GOLD_DEEP);
//
// Every factory call returns a fresh box style that its element owns and may
// change in place later; two elements never share one.

#include "platform/BoxStyle.h"
#include "platform/Text.h"
#include "platform/Widgets.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TypeScale.h"

namespace veldar {

class ThemeHelper {
public:
    ThemeHelper() = delete;

    static constexpr const char* SERIF_BOLD_PATH = "assets/fonts/PlayfairDisplay-Bold.ttf";
    static constexpr const char* SANS_PATH = "assets/fonts/PlusJakartaSans.ttf";
    static constexpr const char* COND_BOLD_PATH = "assets/fonts/BarlowCondensed-Bold.ttf";
    static constexpr const char* COND_SEMI_PATH = "assets/fonts/BarlowCondensed-SemiBold.ttf";
    static constexpr const char* BUTTON_EFFECT = "button_3d";
    // The child that marks a button whose feedback is attached; it holds the
    // feedback's subscriptions and animation and lives as long as the button.
    static constexpr const char* JUICE_MARKER = "juice_3d_attached";

    // The first call of any face, or of attach_3d_juice, loads all five faces.
    static FontRef serif_bold();
    static FontRef sans_med();
    static FontRef sans_bold();
    static FontRef cond_bold();
    static FontRef cond_semi();

    static BoxStyleRef make_panel(Color bg, Color border = Color::transparent(), float radius = 16,
                                  float border_w = 2, float shadow_size = 0);
    static BoxStyleRef make_3d_panel(Color bg, Color lip_col, float radius = 18, float depth = 7,
                                     float shadow_size = 14);
    // The play screen's footer: a deep bar under a gold line.
    static BoxStyleRef make_footer_bar(Sides content_margin);

    // The four ready-made looks of a styled button. Each is one row of
    // BUTTON_LOOKS: its face, default size and radius, label colours, the
    // raised box of each state, and the face effect's values.
    enum class ButtonStyle { Gold, Emerald, Ghost, Crimson };
    enum class Face { SerifBold, SansMed, SansBold, CondBold, CondSemi };
    // The nine values a button state box is built from (make_3d_btn_box).
    struct BoxLook {
        Color face, lip;
        float depth, margin_h, margin_top, margin_bottom, shadow_size, shadow_drop;
    };
    struct LabelLook {
        Color normal, hover, pressed, outline;
        float outline_w;
    };
    struct ButtonLook {
        Face face;
        float font_size, radius;  // the defaults of the style operation
        LabelLook label;
        BoxLook normal, hover, pressed;  // focus looks like hover
        float sheen_intensity, gloss;
    };
    static constexpr ButtonLook BUTTON_LOOKS[] = {
        {Face::SerifBold, 24, 18,
         {DEFAULT_PALETTE.gold_ink, Color::hex("120B02"), Color::hex("120B02"), {1.0f, 0.94f, 0.72f, 0.55f}, 2},
         {DEFAULT_PALETTE.gold_face, DEFAULT_PALETTE.gold_lip, 9, 26, 12, 16, 16, 8},
         {Color::hex("FFD766"), Color::hex("A67217"), 9, 26, 12, 16, 20, 9},
         {Color::hex("D4A130"), DEFAULT_PALETTE.gold_lip_pressed, 3, 26, 18, 10, 6, 3},
         0.42f, 0.3f},
        {Face::SerifBold, 22, 16,
         {Color::hex("F5FFF9"), Color::hex("FFFFFF"), Color::hex("DDF7E8"), {0.03f, 0.16f, 0.1f, 0.85f}, 4},
         {Color::hex("27B874"), Color::hex("115C38"), 8, 22, 11, 15, 14, 7},
         {Color::hex("34CF86"), Color::hex("167346"), 8, 22, 11, 15, 18, 8},
         {Color::hex("1D945B"), Color::hex("0C4529"), 2, 22, 16, 10, 5, 2},
         0.35f, 0.26f},
        // The ghost's hover lip is a gold brown, not a lighter shade of its
        // normal lip: the dark button gains a gold edge under the pointer.
        {Face::SansBold, 18, 14,
         {DEFAULT_PALETTE.cream, DEFAULT_PALETTE.gold_bright, DEFAULT_PALETTE.gold, {0, 0, 0, 0.72f}, 3},
         {Color::hex("1B2B36"), Color::hex("0B1319"), 6, 16, 9, 12, 10, 5},
         {Color::hex("253B4A"), Color::hex("8F6F2B"), 6, 16, 9, 12, 14, 6},
         {Color::hex("132029"), Color::hex("070D11"), 2, 16, 13, 8, 4, 2},
         0.16f, 0.18f},
        {Face::SansBold, 19, 15,
         {Color::hex("FFF6F0"), Color::hex("FFFFFF"), Color::hex("FFD6D6"), {0.24f, 0.03f, 0.04f, 0.85f}, 4},
         {Color::hex("D44242"), Color::hex("701919"), 7, 18, 10, 14, 12, 6},
         {Color::hex("E85454"), Color::hex("8C2222"), 7, 18, 10, 14, 16, 7},
         {Color::hex("AD3131"), Color::hex("541010"), 2, 18, 15, 9, 4, 2},
         0.28f, 0.24f},
    };
    static constexpr const ButtonLook& button_look(ButtonStyle style) {
        return BUTTON_LOOKS[static_cast<int>(style)];
    }
    static FontRef face(Face face);
    // The look a style takes in the high-contrast theme (ui/kit/Theme.h).
    static ButtonLook high_contrast_look(ButtonStyle style);

    // Applies a look (font, label colours, a fresh box for every state), then
    // attaches the feedback with the look's face-effect values. Styling a
    // button again replaces the look; the feedback stays the first one.
    static void style_button(Button& btn, ButtonStyle style, float font_size, float radius);
    static void style_gold_button(Button& btn, float font_size = button_look(ButtonStyle::Gold).font_size,
                                  float radius = button_look(ButtonStyle::Gold).radius);
    static void style_emerald_button(Button& btn, float font_size = button_look(ButtonStyle::Emerald).font_size,
                                     float radius = button_look(ButtonStyle::Emerald).radius);
    static void style_ghost_button(Button& btn, float font_size = button_look(ButtonStyle::Ghost).font_size,
                                   float radius = button_look(ButtonStyle::Ghost).radius);
    static void style_crimson_button(Button& btn, float font_size = button_look(ButtonStyle::Crimson).font_size,
                                     float radius = button_look(ButtonStyle::Crimson).radius);

    // Attaches the face effect and the press and hover feedback, once per button.
    static void attach_3d_juice(Button& btn, float sheen_intensity = 0.34f, float gloss = 0.24f);
    static bool has_juice(Button& btn);

    // A raised button-state box: background = face, border = lip (2 px on
    // top and sides, `depth` below), margins and a shadow of (0, 0, 0, 0.62).
    static BoxStyleRef make_3d_btn_box(const BoxLook& look, float radius);

private:
    static void ensure_loaded();
};

}  // namespace veldar
