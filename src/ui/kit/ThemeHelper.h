#pragma once
// The game's visual vocabulary: the five faces, the two box factories, the four
// button styles and the tactile feedback every styled button gets. Never
// instantiated; reached by name from every screen.
//
//   auto& play = column.add<Button>("PlayButton", "KARİYERE BAŞLA");
//   ThemeHelper::style_gold_button(play, 28, 18);
//   panel.style = ThemeHelper::make_3d_panel(COL_PANEL_DARK, COL_GOLD_DEEP);
//
// Every factory call returns a fresh box style that its element owns and may
// change in place later; two elements never share one.

#include "platform/BoxStyle.h"
#include "platform/Text.h"
#include "platform/Widgets.h"
#include "ui/kit/Palette.h"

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

    static void style_gold_button(Button& btn, float font_size = 24, float radius = 18);
    static void style_emerald_button(Button& btn, float font_size = 22, float radius = 16);
    static void style_ghost_button(Button& btn, float font_size = 18, float radius = 14);
    static void style_crimson_button(Button& btn, float font_size = 19, float radius = 15);

    // Attaches the face effect and the press and hover feedback, once per button.
    static void attach_3d_juice(Button& btn, float sheen_intensity = 0.34f, float gloss = 0.24f);
    static bool has_juice(Button& btn);

private:
    struct BoxLook {
        Color face, lip;
        float depth, margin_h, margin_top, margin_bottom, shadow_size, shadow_drop;
    };
    struct LabelLook {
        Color normal, hover, pressed, outline;
        float outline_w;
    };
    static BoxStyleRef make_3d_btn_box(const BoxLook& look, float radius);
    static void apply_style(Button& btn, const FontRef& face, float font_size, float radius, const LabelLook& label,
                            const BoxLook& normal, const BoxLook& hover, const BoxLook& pressed);
    static void ensure_loaded();
};

}  // namespace veldar
