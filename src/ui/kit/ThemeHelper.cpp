/*
 * Builds the kit's box styles, hands out its fonts and dresses buttons. style_button picks a look
 * by the contrast flag, copies its colours and a fresh box for each state into the button, then
 * has attach_3d_juice add the face effect and a ButtonJuice child, which answers the button's
 * signals with effect parameters and scale tweens. Fonts and the effect source come from one
 * shared cache, filled on first use and emptied when assets change. Since the look is copied, a
 * later theme switch reaches a button only when it is styled again.
 */
#include "ui/kit/ThemeHelper.h"

#include <algorithm>

#include "platform/ResourceFS.h"
#include "platform/SceneTree.h"
#include "platform/Tween.h"
#include "ui/kit/Theme.h"

namespace veldar {

namespace {

struct Faces {
    FontRef serif_bold, sans_med, sans_bold, cond_bold, cond_semi;
    // The face effect as loaded once; every button gets its own instance of it.
    std::shared_ptr<ShaderEffect> button_face;
};

// Lifetime: loaded together on first use and shared by every caller until
// the assets change; then forgotten, so the next use loads a patched font or
// face effect. Labels and buttons styled earlier keep the faces they hold.
Faces& faces() {
    // Declared before the connection so that it is destroyed after it. Resetting it empties
    // serif_bold, which is what makes ensure_loaded load the set again.
    static Faces f;
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { f = Faces{}; });
    return f;
}

// Holds one button's feedback: its subscriptions and its running scale
// animation. A plain node, so it neither draws nor takes the pointer.
class ButtonJuice final : public Node {
public:
    // The node's name is the mark has_juice searches for. The handlers use btn_ by reference, so
    // this node must belong to the button it serves, as attach_3d_juice arranges.
    explicit ButtonJuice(Button& btn) : Node(ThemeHelper::JUICE_MARKER), btn_(btn) {
        btn.pivot_at_center = true;
        subs_[0] = btn.mouse_entered.connect([this] { on_enter(); });
        subs_[1] = btn.mouse_exited.connect([this] { on_leave(); });
        subs_[2] = btn.button_down.connect([this] { on_press(); });
        subs_[3] = btn.button_up.connect([this] { on_release(); });
        subs_[4] = btn.resized.connect([this] { centre_pivot(); });
    }

protected:
    void on_enter_tree() override {
        // The size is known only once layout has run at the end of the frame.
        if (auto* t = tree()) {
            // The deferred call may run after this node is gone; the weak pointer is tested before
            // any member is touched.
            std::weak_ptr<void> alive = lifetime();
            t->defer([this, alive] {
                if (!alive.expired()) centre_pivot();
            });
        }
    }

private:
    // Scaling works around the pivot, so it must follow the size: a 200 × 80 button needs (100,
    // 40), or it would grow towards one side.
    void centre_pivot() { btn_.pivot = btn_.size() * 0.5f; }
    void set_param(const char* name, float v) {
        // A button has no effect when the face effect did not load; its feedback is then the scale
        // alone.
        if (btn_.effect) btn_.effect->set(name, v);
    }
    // Gives null while the button is outside a tree, so callers must test the result; the effect
    // parameters are set either way.
    TweenRef fresh_tween() {
        if (!btn_.tree()) return nullptr;
        auto tw = btn_.tree()->create_tween(btn_);
        scale_ = tw;
        return tw;
    }
    void on_enter() {
        centre_pivot();
        set_param("hover_boost", 0.38f);
        if (auto tw = fresh_tween())
            tw->property(btn_, Prop::Scale, Vec2{1.035f, 1.035f}, 0.13).trans(Trans::Back).ease(EaseDir::Out);
    }
    void on_leave() {
        set_param("hover_boost", 0.0f);
        // The pointer can leave while the button is held, so the press shade is cleared here too
        // and not only on release.
        set_param("press_darken", 0.0f);
        if (auto tw = fresh_tween())
            tw->property(btn_, Prop::Scale, Vec2{1, 1}, 0.16).trans(Trans::Quad).ease(EaseDir::Out);
    }
    void on_press() {
        // Centred again here because a press need not follow a hover, for instance on a touch
        // screen.
        centre_pivot();
        set_param("press_darken", 0.32f);
        if (auto tw = fresh_tween())
            tw->property(btn_, Prop::Scale, Vec2{0.95f, 0.90f}, 0.07).trans(Trans::Quad).ease(EaseDir::Out);
    }
    // Ends at scale 1 rather than the hover's 1.035, and leaves hover_boost alone, so a button
    // still under the pointer stays lit.
    void on_release() {
        set_param("press_darken", 0.0f);
        if (auto tw = fresh_tween()) {
            tw->property(btn_, Prop::Scale, Vec2{1.04f, 1.04f}, 0.1).trans(Trans::Quad).ease(EaseDir::Out);
            tw->property(btn_, Prop::Scale, Vec2{1, 1}, 0.24).trans(Trans::Elastic).ease(EaseDir::Out);
        }
    }

    Button& btn_;
    Connection subs_[5];
    TweenSlot scale_;
};

}  // namespace

void ThemeHelper::ensure_loaded() {
    Faces& f = faces();
    // serif_bold stands for the whole set: while it is null, each call loads everything, so it
    // must be among the fonts loaded below.
    if (f.serif_bold) return;
    f.serif_bold = Font::load(SERIF_BOLD_PATH, 700);
    f.sans_med = Font::load(SANS_PATH, 500);
    f.sans_bold = Font::load(SANS_PATH, 700);
    f.cond_bold = Font::load(COND_BOLD_PATH);
    f.cond_semi = Font::load(COND_SEMI_PATH);
    f.button_face = ShaderEffect::load(BUTTON_EFFECT);
}

FontRef ThemeHelper::serif_bold() { return face(Face::SerifBold); }
FontRef ThemeHelper::sans_med() { return face(Face::SansMed); }
FontRef ThemeHelper::sans_bold() { return face(Face::SansBold); }
FontRef ThemeHelper::cond_bold() { return face(Face::CondBold); }
FontRef ThemeHelper::cond_semi() { return face(Face::CondSemi); }

BoxStyleRef ThemeHelper::make_footer_bar(Sides content_margin) {
    auto box = make_panel(COL_PANEL_DEEP.with_alpha(0.94f), Color::transparent(), 0, 0);
    // Set after make_panel, which gives a transparent border no width. Only the first side, the
    // top, gets an edge, so the bar has a gold line above it and none around it.
    box->border = {2, 0, 0, 0};
    box->border_color = COL_GOLD;
    box->content_margin = content_margin;
    return box;
}

BoxStyleRef ThemeHelper::make_panel(Color bg, Color border, float radius, float border_w, float shadow_size) {
    auto box = std::make_shared<BoxStyle>();
    box->bg = bg;
    box->border_color = border;
    // A fully transparent border takes no width whatever the caller asks: border_w 3 with alpha 0
    // gives 0.
    const float w = border.a > 0 ? border_w : 0;
    box->border = {w, w, w, w};
    box->corner_radius = radius;
    if (shadow_size > 0) {
        box->shadow_color = {0, 0, 0, 0.5f};
        box->shadow_size = shadow_size;
        box->shadow_offset = {0, 6};
    }
    return box;
}

BoxStyleRef ThemeHelper::make_3d_panel(Color bg, Color lip_col, float radius, float depth, float shadow_size) {
    auto box = std::make_shared<BoxStyle>();
    box->bg = bg;
    box->border_color = lip_col;
    // The thick last side is the bottom lip that makes the panel look raised. The shadow drops 2
    // px further than the lip, so a depth of 6 puts it at 8 and it shows below.
    box->border = {2, 2, 2, depth};
    box->corner_radius = radius;
    if (shadow_size > 0) {
        box->shadow_color = {0, 0, 0, 0.58f};
        box->shadow_size = shadow_size;
        box->shadow_offset = {0, depth + 2};
    }
    return box;
}

// Returns a new box on each call, so changing one state's box cannot alter another's. Unlike the
// panel builders it sets the shadow fields even for a size of 0, and both sides share margin_h.
BoxStyleRef ThemeHelper::make_3d_btn_box(const BoxLook& s, float radius) {
    auto box = std::make_shared<BoxStyle>();
    box->bg = s.face;
    box->border_color = s.lip;
    box->border = {2, 2, 2, s.depth};
    box->corner_radius = radius;
    box->content_margin = {s.margin_top, s.margin_h, s.margin_h, s.margin_bottom};
    box->shadow_color = {0, 0, 0, 0.62f};
    box->shadow_size = s.shadow_size;
    box->shadow_offset = {0, s.shadow_drop};
    return box;
}

FontRef ThemeHelper::face(Face face) {
    // Checked on each request, because the cache may have been emptied since the last one.
    ensure_loaded();
    const Faces& f = faces();
    switch (face) {
    case Face::SerifBold: return f.serif_bold;
    case Face::SansMed: return f.sans_med;
    case Face::SansBold: return f.sans_bold;
    case Face::CondBold: return f.cond_bold;
    case Face::CondSemi: return f.cond_semi;
    }
    // Reached only by a value outside the enum; the medium sans stands in.
    return f.sans_med;
}

ThemeHelper::ButtonLook ThemeHelper::high_contrast_look(ButtonStyle style) {
    ButtonLook look = button_look(style);
    // Light labels on the emerald and crimson faces need darker faces to
    // read; the gold face's dark ink and the ghost's cream already do.
    if (style == ButtonStyle::Emerald || style == ButtonStyle::Crimson) {
        // Focus has no box of its own in the look; style_button builds it from hover, so these
        // three cover it. The lip is darkened less than the face, which keeps the edge visible.
        for (BoxLook* box : {&look.normal, &look.hover, &look.pressed}) {
            box->face = box->face.darkened(0.62f);
            box->lip = box->lip.darkened(0.3f);
        }
        look.label.normal = look.label.hover = look.label.pressed = Color::white();
    }
    // A moving sheen lights the face under the label: none here, a faint gloss.
    look.sheen_intensity = 0;
    // A cap, not a fixed value: a gloss of 0.3 drops to 0.12, while 0.05 stays.
    look.gloss = std::min(look.gloss, 0.12f);
    // Light labels get a dark edge; the gold face's dark ink keeps its glow.
    if (style != ButtonStyle::Gold) look.label.outline = {0, 0, 0, 0.85f};
    return look;
}

void ThemeHelper::style_button(Button& btn, ButtonStyle style, float font_size, float radius) {
    const ButtonLook look = theme::high_contrast() ? high_contrast_look(style) : button_look(style);
    btn.font = face(look.face);
    btn.font_size = font_size;
    btn.label_normal = look.label.normal;
    btn.label_hover = look.label.hover;
    btn.label_pressed = look.label.pressed;
    btn.label_focus = look.label.hover;
    btn.outline_color = look.label.outline;
    btn.outline_size = look.label.outline_w;
    btn.style_normal = make_3d_btn_box(look.normal, radius);
    btn.style_hover = make_3d_btn_box(look.hover, radius);
    btn.style_pressed = make_3d_btn_box(look.pressed, radius);
    // Focus looks like hover; each state owns its own box.
    btn.style_focus = make_3d_btn_box(look.hover, radius);
    // Off, the face turns a dark grey and the caption stays readable on it.
    if (theme::high_contrast()) {
        // Copied from the normal look so that depth and margins match and the caption does not
        // shift when the button is disabled.
        BoxLook off = look.normal;
        off.face = COL_CARD_FRAME.lightened(0.12f);
        off.lip = COL_CARD_FRAME;
        btn.style_disabled = make_3d_btn_box(off, radius);
        btn.label_disabled = COL_CREAM_MUTED;
    }
    attach_3d_juice(btn, look.sheen_intensity, look.gloss);
}

void ThemeHelper::style_gold_button(Button& btn, float font_size, float radius) {
    style_button(btn, ButtonStyle::Gold, font_size, radius);
}
void ThemeHelper::style_emerald_button(Button& btn, float font_size, float radius) {
    style_button(btn, ButtonStyle::Emerald, font_size, radius);
}
void ThemeHelper::style_ghost_button(Button& btn, float font_size, float radius) {
    style_button(btn, ButtonStyle::Ghost, font_size, radius);
}
void ThemeHelper::style_crimson_button(Button& btn, float font_size, float radius) {
    style_button(btn, ButtonStyle::Crimson, font_size, radius);
}

// Looks at direct children only, which is where attach_3d_juice puts the node.
bool ThemeHelper::has_juice(Button& btn) {
    for (const auto& child : btn.children())
        if (child->name() == JUICE_MARKER) return true;
    return false;
}

void ThemeHelper::attach_3d_juice(Button& btn, float sheen_intensity, float gloss) {
    ensure_loaded();
    // A second ButtonJuice would answer every signal twice and start competing scale tweens.
    if (has_juice(btn)) return;
    const auto& face = faces().button_face;
    if (face && face->is_loaded()) {
        // Built anew from the cached source because parameters belong to the instance: with a
        // shared one, hovering one button would light them all.
        auto fx = ShaderEffect::from_source(face->name(), face->source());
        fx->set("sheen_intensity", sheen_intensity);
        fx->set("gloss_strength", gloss);
        // The faster sweep is for looks with a strong sheen; exactly 0.2 still gets the slower
        // 0.35.
        fx->set("sheen_speed", sheen_intensity > 0.2f ? 0.55f : 0.35f);
        fx->set("hover_boost", 0.0f);
        fx->set("press_darken", 0.0f);
        btn.effect = std::move(fx);
    }
    // Added even without an effect, so the scale feedback does not depend on the shader.
    btn.add<ButtonJuice>(btn);
}

}  // namespace veldar
