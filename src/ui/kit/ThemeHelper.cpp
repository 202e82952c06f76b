#include "ui/kit/ThemeHelper.h"

#include "platform/ResourceFS.h"
#include "platform/SceneTree.h"
#include "platform/Tween.h"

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
    static Faces f;
    static Connection follow = ResourceFS::instance().assets_changed.connect([] { f = Faces{}; });
    return f;
}

// Holds one button's feedback: its subscriptions and its running scale
// animation. A plain node, so it neither draws nor takes the pointer.
class ButtonJuice final : public Node {
public:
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
            std::weak_ptr<void> alive = lifetime();
            t->defer([this, alive] {
                if (!alive.expired()) centre_pivot();
            });
        }
    }

private:
    void centre_pivot() { btn_.pivot = btn_.size() * 0.5f; }
    void set_param(const char* name, float v) {
        if (btn_.effect) btn_.effect->set(name, v);
    }
    TweenRef fresh_tween() {
        if (!btn_.tree()) return nullptr;
        auto tw = btn_.tree()->create_tween();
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
        set_param("press_darken", 0.0f);
        if (auto tw = fresh_tween())
            tw->property(btn_, Prop::Scale, Vec2{1, 1}, 0.16).trans(Trans::Quad).ease(EaseDir::Out);
    }
    void on_press() {
        centre_pivot();
        set_param("press_darken", 0.32f);
        if (auto tw = fresh_tween())
            tw->property(btn_, Prop::Scale, Vec2{0.95f, 0.90f}, 0.07).trans(Trans::Quad).ease(EaseDir::Out);
    }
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
    if (f.serif_bold) return;
    f.serif_bold = Font::load(SERIF_BOLD_PATH, 700);
    f.sans_med = Font::load(SANS_PATH, 500);
    f.sans_bold = Font::load(SANS_PATH, 700);
    f.cond_bold = Font::load(COND_BOLD_PATH);
    f.cond_semi = Font::load(COND_SEMI_PATH);
    f.button_face = ShaderEffect::load(BUTTON_EFFECT);
}

FontRef ThemeHelper::serif_bold() { return ensure_loaded(), faces().serif_bold; }
FontRef ThemeHelper::sans_med() { return ensure_loaded(), faces().sans_med; }
FontRef ThemeHelper::sans_bold() { return ensure_loaded(), faces().sans_bold; }
FontRef ThemeHelper::cond_bold() { return ensure_loaded(), faces().cond_bold; }
FontRef ThemeHelper::cond_semi() { return ensure_loaded(), faces().cond_semi; }

BoxStyleRef ThemeHelper::make_panel(Color bg, Color border, float radius, float border_w, float shadow_size) {
    auto box = std::make_shared<BoxStyle>();
    box->bg = bg;
    box->border_color = border;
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
    box->border = {2, 2, 2, depth};
    box->corner_radius = radius;
    if (shadow_size > 0) {
        box->shadow_color = {0, 0, 0, 0.58f};
        box->shadow_size = shadow_size;
        box->shadow_offset = {0, depth + 2};
    }
    return box;
}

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

void ThemeHelper::apply_style(Button& btn, const FontRef& face, float font_size, float radius,
                              const LabelLook& label, const BoxLook& normal, const BoxLook& hover,
                              const BoxLook& pressed) {
    btn.font = face;
    btn.font_size = font_size;
    btn.label_normal = label.normal;
    btn.label_hover = label.hover;
    btn.label_pressed = label.pressed;
    btn.label_focus = label.hover;
    btn.outline_color = label.outline;
    btn.outline_size = label.outline_w;
    btn.style_normal = make_3d_btn_box(normal, radius);
    btn.style_hover = make_3d_btn_box(hover, radius);
    btn.style_pressed = make_3d_btn_box(pressed, radius);
    // Focus looks like hover; each state owns its own box.
    btn.style_focus = make_3d_btn_box(hover, radius);
}

void ThemeHelper::style_gold_button(Button& btn, float font_size, float radius) {
    apply_style(btn, serif_bold(), font_size, radius,
                {Color::hex("1D1304"), Color::hex("120B02"), Color::hex("120B02"), {1.0f, 0.94f, 0.72f, 0.55f}, 2},
                {Color::hex("F0C14B"), Color::hex("8F6012"), 9, 26, 12, 16, 16, 8},
                {Color::hex("FFD766"), Color::hex("A67217"), 9, 26, 12, 16, 20, 9},
                {Color::hex("D4A130"), Color::hex("754E0C"), 3, 26, 18, 10, 6, 3});
    attach_3d_juice(btn, 0.42f, 0.3f);
}

void ThemeHelper::style_emerald_button(Button& btn, float font_size, float radius) {
    apply_style(btn, serif_bold(), font_size, radius,
                {Color::hex("F5FFF9"), Color::hex("FFFFFF"), Color::hex("DDF7E8"), {0.03f, 0.16f, 0.1f, 0.85f}, 4},
                {Color::hex("27B874"), Color::hex("115C38"), 8, 22, 11, 15, 14, 7},
                {Color::hex("34CF86"), Color::hex("167346"), 8, 22, 11, 15, 18, 8},
                {Color::hex("1D945B"), Color::hex("0C4529"), 2, 22, 16, 10, 5, 2});
    attach_3d_juice(btn, 0.35f, 0.26f);
}

void ThemeHelper::style_ghost_button(Button& btn, float font_size, float radius) {
    apply_style(btn, sans_bold(), font_size, radius, {COL_CREAM, COL_GOLD_BRIGHT, COL_GOLD, {0, 0, 0, 0.72f}, 3},
                {Color::hex("1B2B36"), Color::hex("0B1319"), 6, 16, 9, 12, 10, 5},
                {Color::hex("253B4A"), Color::hex("8F6F2B"), 6, 16, 9, 12, 14, 6},
                {Color::hex("132029"), Color::hex("070D11"), 2, 16, 13, 8, 4, 2});
    attach_3d_juice(btn, 0.16f, 0.18f);
}

void ThemeHelper::style_crimson_button(Button& btn, float font_size, float radius) {
    apply_style(btn, sans_bold(), font_size, radius,
                {Color::hex("FFF6F0"), Color::hex("FFFFFF"), Color::hex("FFD6D6"), {0.24f, 0.03f, 0.04f, 0.85f}, 4},
                {Color::hex("D44242"), Color::hex("701919"), 7, 18, 10, 14, 12, 6},
                {Color::hex("E85454"), Color::hex("8C2222"), 7, 18, 10, 14, 16, 7},
                {Color::hex("AD3131"), Color::hex("541010"), 2, 18, 15, 9, 4, 2});
    attach_3d_juice(btn, 0.28f, 0.24f);
}

bool ThemeHelper::has_juice(Button& btn) {
    for (const auto& child : btn.children())
        if (child->name() == JUICE_MARKER) return true;
    return false;
}

void ThemeHelper::attach_3d_juice(Button& btn, float sheen_intensity, float gloss) {
    ensure_loaded();
    if (has_juice(btn)) return;
    const auto& face = faces().button_face;
    if (face && face->is_loaded()) {
        auto fx = ShaderEffect::from_source(face->name(), face->source());
        fx->set("sheen_intensity", sheen_intensity);
        fx->set("gloss_strength", gloss);
        fx->set("sheen_speed", sheen_intensity > 0.2f ? 0.55f : 0.35f);
        fx->set("hover_boost", 0.0f);
        fx->set("press_darken", 0.0f);
        btn.effect = std::move(fx);
    }
    btn.add<ButtonJuice>(btn);
}

}  // namespace veldar
