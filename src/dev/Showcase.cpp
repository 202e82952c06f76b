// The showcase screen, top to bottom:
//   1. Background: a JPG kept in proportion and cropped to cover the viewport
//   2. Title with an additive glow behind it
//   3. Text: Turkish in several faces and weights, wrapping, outline, fallback glyphs
//   4. Box styles: radii, uneven borders (a raised lip), shadows
//   5. Buttons in each state, and a live one that fires a particle burst
//   6. A text input with a limit and a placeholder
//   7. A scroll area holding a grid of tinted SVG icons, beside an image
//      drawn through a small shader effect whose parameter a tween drives
//   8. A row of boxes, one per ease
// Everything is built once here; after that the tree only animates.

#include "dev/Showcase.h"

#include <array>
#include <memory>
#include <string>

#include "platform/Containers.h"
#include "platform/Particles.h"
#include "platform/ResourceFS.h"
#include "platform/Widgets.h"
#include "ui/kit/Builders.h"

namespace veldar {
namespace {

// The palette every builder below draws from. Code that needs a see-through or paler shade derives
// it in place with with_alpha or lightened, so a change here reaches panels, labels, icons, sparks
// and ease boxes alike.
const Color GOLD = Color::hex("E6B846");
const Color GOLD_BRIGHT = Color::hex("FFE285");
const Color CREAM = Color::hex("F5EFE0");
const Color CREAM_MUTED = Color::hex("B9B09A");
const Color PANEL_DARK = Color::hex("111A21");
const Color EMERALD = Color::hex("2CC47F");
const Color CRIMSON = Color::hex("E34B4B");

// The member initialisers do the loading, so constructing a Faces is what reads the fonts.
// build_showcase keeps the one instance as a function static, which puts the loading at its first
// call and not at program start, when the colours above are set up. The builders take it by const
// reference and copy out the handles they need.
struct Faces {
    FontRef serif = Font::load("assets/fonts/PlayfairDisplay-Bold.ttf", 700);
    FontRef sans_med = Font::load("assets/fonts/PlusJakartaSans.ttf", 500);
    FontRef sans_bold = Font::load("assets/fonts/PlusJakartaSans.ttf", 700);
    FontRef cond_bold = Font::load("assets/fonts/BarlowCondensed-Bold.ttf");
    FontRef cond_semi = Font::load("assets/fonts/BarlowCondensed-SemiBold.ttf");
};

// An even border on all four sides, with a soft shadow 6 below the box only when `shadow` is above
// 0; at 0 the shadow fields stay as make_box left them. Callers adjust the result afterwards, for
// example with one thicker side or a coloured glow in place of the black shadow.
BoxStyleRef panel_box(Color bg, Color border, float radius, float border_w, float shadow) {
    auto box = make_box(bg, radius);
    box->border_color = border;
    box->border = {border_w, border_w, border_w, border_w};
    if (shadow > 0) {
        box->shadow_color = {0, 0, 0, 0.5f};
        box->shadow_size = shadow;
        box->shadow_offset = {0, 6};
    }
    return box;
}

// A slab seen from slightly above: thin top and sides, a thick darker lip below.
BoxStyleRef raised_box(Color face, Color lip, float radius, float depth, float shadow) {
    auto box = make_box(face, radius);
    box->border_color = lip;
    // Only the bottom border takes `depth`, and that is what reads as the slab's front edge. The
    // shadow is pushed down by depth + 2 to clear it: a depth of 8 gives an offset of 10, while
    // the pressed gold button's depth of 3 gives 5, so the slab seems to sink towards the page.
    box->border = {2, 2, 2, depth};
    box->content_margin = {12, 18, 18, 12 + depth};
    box->shadow_color = {0, 0, 0, 0.58f};
    box->shadow_size = shadow;
    box->shadow_offset = {0, depth + 2};
    return box;
}

// Gives a button the complete gold look, including a font size of 20. It overwrites whatever was
// set before, so a caller that wants something different, such as the sample row with its size of
// 16, has to set it after this call.
void style_gold(Button& b, const Faces& f) {
    b.font = f.serif;
    b.font_size = 20;
    b.style_normal = raised_box(Color::hex("F0C14B"), Color::hex("8F6012"), 16, 8, 14);
    b.style_hover = raised_box(Color::hex("FFD766"), Color::hex("A67217"), 16, 8, 18);
    // Pressed differs in depth as well as colour: the lip shrinks from 8 to 3 and the shadow from
    // 14 to 6.
    b.style_pressed = raised_box(Color::hex("D4A130"), Color::hex("754E0C"), 16, 3, 6);
    b.style_pressed->content_margin = {12, 23, 23, 10};
    b.label_normal = Color::hex("1D1304");
    b.label_hover = b.label_pressed = b.label_focus = Color::hex("120B02");
    b.outline_color = {1.0f, 0.94f, 0.72f, 0.55f};
    b.outline_size = 2;
    // The press feedback in build_buttons animates Scale; with the pivot in the middle the button
    // shrinks and grows about its centre and does not slide towards a corner.
    b.pivot_at_center = true;
}

void build_background(Control& root) {
    auto& bg = root.add<ImageRect>("Background", Image::load("assets/backgrounds/stadium_bg.jpg"));
    bg.stretch = StretchMode::Cover;
    bg.set_anchors_preset(Preset::FullRect);
    // Tinted dark so text stays readable over the busy picture (cheaper than a veil on top).
    bg.tint = Color{0.45f, 0.47f, 0.48f, 1};
}

// The glow is added before the title, so the text is drawn over it. Its x of 336 is the middle of
// the 672 wide content column (720 less a margin of 24 on each side), and the uneven scale
// flattens the flare into a wide streak. If the column's width or margins change, that number has
// to follow.
void build_title(VBox& column, SceneTree& tree, const Faces& f) {
    auto& stage = column.add<Control>("TitleStage");
    stage.custom_minimum_size = {0, 70};
    stage.mouse_filter = MouseFilter::Ignore;

    auto& glow = stage.add<Sprite>("TitleGlow", Image::load("assets/particles/flare_01.png"));
    glow.blend = BlendMode::Additive;
    glow.tint = GOLD.with_alpha(0.45f);
    glow.position = {336, 34};
    glow.scale = {1.4f, 0.32f};
    // The glow breathes: a looped there-and-back tween, built once.
    auto breathe = tree.create_tween();
    // The loop restarts from the first step, so the second must end at the opacity the glow starts
    // with, 1.0, or each round would begin with a jump. One breath takes 1.6 + 1.6 = 3.2 seconds.
    breathe->set_loops();
    breathe->property(glow, Prop::Opacity, 0.55f, 1.6).trans(Trans::Sine).ease(EaseDir::InOut);
    breathe->property(glow, Prop::Opacity, 1.0f, 1.6).trans(Trans::Sine).ease(EaseDir::InOut);

    auto& title = add_label(stage, "Title", "VELDAR VE ZIMRAL", f.serif, 46, GOLD_BRIGHT);
    title.set_anchors_preset(Preset::FullRect);
    title.h_align = HAlign::Center;
    title.v_align = VAlign::Center;
    title.shadow_color = {0, 0, 0, 0.7f};
    title.shadow_offset = {0, 4};
}

void build_text_panel(VBox& column, const Faces& f) {
    auto& panel = column.add<Panel>("TextPanel", panel_box(PANEL_DARK.with_alpha(0.92f), GOLD, 18, 2, 16));
    panel.style->content_margin = {20, 14, 20, 14};
    auto& text = panel.add<VBox>("TextColumn");
    text.set_anchors_preset(Preset::FullRect);
    text.separation = 6;

    // One string for two faces, so they can be compared glyph by glyph: the dotted and dotless i
    // in both cases, Ş, Ğ and Ü, then symbols and an emoji that a text face may lack and that have
    // to come from a fallback.
    const std::string sample = "İSTANBUL ŞAMPİYON ĞÜÇ ı i ★ ◄ ► ⚡ 🔥";
    add_label(text, "SampleSansBold", sample, f.sans_bold, 24, CREAM);
    auto& outlined = add_label(text, "SampleCondOutline", sample, f.cond_bold, 28, GOLD_BRIGHT);
    outlined.outline_color = Color::hex("3A2606");
    outlined.outline_size = 3;
    add_label(text, "SampleSerif", "Şampiyonluk yolunda her karar bir kader.", f.serif, 22, GOLD);
    auto& body = add_label(text, "SampleWrapped",
                           "Başkan Demir odana girdi: taraftar yeni transfer istiyor, bütçe ise alarm veriyor. "
                           "Kararını verirken kulübün dört direğini de gözet; biri sıfıra inerse görevin biter.",
                           f.sans_med, 17, CREAM_MUTED);
    // The one label here that wraps; its text is far wider than the panel on a single line.
    body.autowrap = true;
    body.line_spacing = 4;
    add_label(text, "SampleCondSemi", "ÖNDE PRES  •  5. SIRA • 0 P  •  24'", f.cond_semi, 20, EMERALD);
}

// A centred caption filling a panel's content area.
void caption(Panel& panel, std::string name, std::string text, const Faces& f) {
    auto& label = add_label(panel, std::move(name), std::move(text), f.cond_bold, 22, CREAM);
    label.set_anchors_preset(Preset::FullRect);
    label.h_align = HAlign::Center;
    label.v_align = VAlign::Center;
    label.shadow_color = {0, 0, 0, 0.5f};
    label.shadow_offset = {0, 2};
}

void build_box_row(VBox& column, const Faces& f) {
    auto& row = column.add<HBox>("BoxRow");
    row.separation = 18;
    row.custom_minimum_size = {0, 96};

    auto& raised = row.add<Panel>("RaisedSlab", raised_box(Color::hex("27B874"), Color::hex("115C38"), 22, 10, 16));
    raised.h_flags.expand = true;
    caption(raised, "RaisedCaption", "KABARIK", f);

    auto thick_left = panel_box(Color::hex("1B242B"), CRIMSON, 6, 2, 10);
    // Has to come after panel_box, which sets all four sides to the same 2.
    thick_left->border.left = 12;
    thick_left->content_margin = {12, 20, 8, 12};
    auto& flag = row.add<Panel>("ThickLeftBorder", thick_left);
    flag.h_flags.expand = true;
    caption(flag, "ThickLeftCaption", "KALIN KENAR", f);

    auto pill = panel_box(Color::hex("0D151B"), GOLD_BRIGHT, 40, 3, 22);
    // Turns the drop shadow into a halo: a gold colour in place of black, and no offset, so it
    // shows evenly on every side. The size of 22 passed to panel_box stays as the reach of the
    // glow.
    pill->shadow_color = Color{0.9f, 0.72f, 0.27f, 0.45f};
    pill->shadow_offset = {0, 0};
    pill->content_margin = {12, 12, 12, 12};
    auto& glow = row.add<Panel>("GlowPill", pill);
    glow.h_flags.expand = true;
    caption(glow, "GlowCaption", "IŞILTI", f);
}

// Adds a one-shot emitter at `at`, given in the layer's own coordinates. Each call makes a new
// node, so quick presses overlap without cutting an earlier burst short.
void spawn_burst(Node& layer, Vec2 at) {
    auto& burst = layer.add<ParticleEmitter>("Burst");
    burst.position = at;
    EmitterParams& p = burst.params;
    p.image = Image::load("assets/particles/star_08.png");
    p.amount = 26;
    p.lifetime = 0.9;
    p.one_shot = true;
    p.explosiveness = 0.92f;
    p.direction = {0, -1};
    p.spread_degrees = 180;
    // Y grows downwards, so this pulls the sparks back after they fly out in all directions. By
    // gravity alone, a spark thrown straight up at 350 still climbs at 350 - 240 x 0.9 = 134 when
    // its life ends, while one thrown at 130 is by then falling at 86.
    p.gravity = {0, 240};
    p.speed_min = 130, p.speed_max = 350;
    p.spin_min = -220, p.spin_max = 220;
    p.size_min = 0.055f, p.size_max = 0.16f;
    p.ramp = {{0, Color::white()}, {0.25f, GOLD_BRIGHT}, {0.65f, EMERALD.lightened(0.25f)}, {1, EMERALD.with_alpha(0)}};
    burst.free_when_finished = true;  // the burst removes itself
}

void build_buttons(VBox& column, Node& effects, const Faces& f) {
    auto& row = column.add<HBox>("ButtonRow");
    row.separation = 12;
    struct Sample {
        const char* name;
        const char* caption;
        ButtonState state;
    };
    const std::array<Sample, 4> samples{{{"NormalButton", "NORMAL", ButtonState::Normal},
                                         {"HoverButton", "ÜZERİNDE", ButtonState::Hover},
                                         {"PressedButton", "BASILI", ButtonState::Pressed},
                                         {"DisabledButton", "KAPALI", ButtonState::Disabled}}};
    for (const Sample& s : samples) {
        auto& b = row.add<Button>(s.name, s.caption);
        style_gold(b, f);
        b.font_size = 16;
        // Pins the look whatever the pointer does, so all four states can be seen side by side.
        // Without focus the samples are also skipped by the keyboard, which leaves the live button
        // below as the one to press.
        b.force_state = s.state;
        b.disabled = s.state == ButtonState::Disabled;
        b.focus_mode = FocusMode::None;
        b.h_flags.expand = true;
    }

    auto& live = column.add<Button>("BurstButton", "PATLAT ★");
    style_gold(live, f);
    live.custom_minimum_size = {0, 62};
    // Press feedback: squash on press, springy settle on release.
    live.button_down.connect([&live] {
        auto t = live.tree()->create_tween();
        t->property(live, Prop::Scale, Vec2{0.95f, 0.9f}, 0.07).trans(Trans::Quad).ease(EaseDir::Out);
    }).release();
    // Ends at exactly 1, 1, so the button returns to its true size however far the squash had got.
    // The small overshoot to 1.04 gives the elastic step something to spring back from; the two
    // take 0.34 seconds together.
    live.button_up.connect([&live] {
        auto t = live.tree()->create_tween();
        t->property(live, Prop::Scale, Vec2{1.04f, 1.04f}, 0.1).trans(Trans::Quad).ease(EaseDir::Out);
        t->property(live, Prop::Scale, Vec2{1, 1}, 0.24).trans(Trans::Elastic).ease(EaseDir::Out);
    }).release();
    live.pressed.connect([&live, &effects] {
        // The button's centre is taken through its global transform because the burst goes to the
        // effects layer, not to the button. The centre is also the pivot of the squash, so the
        // burst starts at the same point while the button is still scaled.
        spawn_burst(effects, live.global_transform().apply(live.size() * 0.5f));
    }).release();
}

void build_text_input(VBox& column, const Faces& f) {
    auto& input = column.add<TextInput>("NameInput");
    input.font = f.sans_med;
    input.font_size = 20;
    // The placeholder names this limit in its text, so the two have to change together.
    input.max_length = 16;
    input.placeholder = "Hocanın adı (en çok 16 harf)";
    input.placeholder_color = CREAM_MUTED.with_alpha(0.6f);
    input.color = CREAM;
    input.caret_color = GOLD_BRIGHT;
    input.style_normal = panel_box(Color::hex("0D151B"), Color::hex("8A6E31"), 12, 2, 0);
    input.style_normal->content_margin = {16, 10, 16, 10};
    input.style_focus = panel_box(Color::hex("0D151B"), GOLD_BRIGHT, 12, 3, 12);
    input.style_focus->shadow_color = GOLD.with_alpha(0.35f);
    input.style_focus->shadow_offset = {0, 0};
    // Copied from the normal style, so the text does not shift when focus swaps the styles, even
    // though the border grows from 2 to 3. The normal margin must be set before this line.
    input.style_focus->content_margin = input.style_normal->content_margin;
}

void build_icons_and_effect(VBox& column, SceneTree& tree, const Faces& f) {
    auto& row = column.add<HBox>("IconsAndEffect");
    row.separation = 16;
    row.custom_minimum_size = {0, 210};

    auto& frame = row.add<Panel>("IconFrame", panel_box(PANEL_DARK.with_alpha(0.9f), Color::hex("8A6E31"), 14, 2, 0));
    frame.h_flags.expand = true;
    frame.style->content_margin = {8, 8, 8, 8};
    // The grid sits in a scroll area so that more icons make it scroll and do not stretch the row.
    auto& scroll = frame.add<ScrollArea>("IconScroll");
    scroll.set_anchors_preset(Preset::FullRect);
    auto& grid = scroll.add<Grid>("IconGrid");
    grid.columns = 4;
    grid.h_separation = grid.v_separation = 10;

    const std::array<Color, 4> tints{GOLD_BRIGHT, EMERALD, CRIMSON, CREAM};
    std::size_t i = 0;
    for (const std::string& file : ResourceFS::instance().list("assets/icons")) {
        // Skipped files do not advance `i`, so cell names stay consecutive and the tints keep
        // their cycle: the fifth SVG has i = 4, and 4 % 4 = 0 gives it GOLD_BRIGHT again. The
        // check also guarantees the four characters that substr cuts off below, so "cup.svg" is
        // labelled "cup".
        if (!file.ends_with(".svg")) continue;
        auto& cell = grid.add<VBox>("IconCell" + std::to_string(i));
        cell.h_flags.expand = true;
        cell.separation = 2;
        auto& icon = cell.add<ImageRect>("Icon" + std::to_string(i), Image::load("assets/icons/" + file));
        icon.stretch = StretchMode::KeepCentered;
        icon.tint = tints[i % tints.size()];
        icon.custom_minimum_size = {40, 40};
        auto& name = add_label(cell, "IconName" + std::to_string(i), file.substr(0, file.size() - 4), f.cond_bold, 12, CREAM_MUTED);
        name.h_align = HAlign::Center;
        ++i;
    }

    auto& card = row.add<ImageRect>("EffectCard", Image::load("assets/cards/card_back.jpg"));
    card.stretch = StretchMode::Cover;
    card.custom_minimum_size = {170, 210};
    card.effect = ShaderEffect::load("showcase_ripple");
    card.effect->set("ripple", 0.0f);
    card.effect->set("glow_color", GOLD_BRIGHT);
    // The effect's parameter is an ordinary tweenable value.
    auto wave = tree.create_tween();
    wave->set_loops();
    // The lambda copies the effect handle and does not refer to the card. The two steps run 0 to 1
    // and 1 to 0, so the loop closes without a jump, and the 0 set above matches the first frame.
    wave->method([effect = card.effect](float v) { effect->set("ripple", v); }, 0.0f, 1.0f, 1.4).trans(Trans::Sine).ease(EaseDir::InOut);
    wave->method([effect = card.effect](float v) { effect->set("ripple", v); }, 1.0f, 0.0f, 1.4).trans(Trans::Sine).ease(EaseDir::InOut);
}

void build_ease_rows(VBox& column, SceneTree& tree, const Faces& f) {
    struct EaseSample {
        const char* name;
        Trans trans;
        Color color;
    };
    const std::array<EaseSample, 6> eases{{{"LINEAR", Trans::Linear, CREAM},
                                           {"SINE", Trans::Sine, GOLD_BRIGHT},
                                           {"QUAD", Trans::Quad, GOLD},
                                           {"CUBIC", Trans::Cubic, EMERALD},
                                           {"BACK", Trans::Back, Color::hex("6EC6F2")},
                                           {"ELASTIC", Trans::Elastic, CRIMSON}}};
    auto& rows = column.add<VBox>("EaseRows");
    rows.separation = 6;
    for (const EaseSample& e : eases) {
        auto& row = rows.add<HBox>(std::string("Ease") + e.name);
        row.separation = 10;
        auto& name = add_label(row, std::string("EaseName") + e.name, e.name, f.cond_bold, 16, CREAM_MUTED);
        name.custom_minimum_size = {80, 24};
        name.v_align = VAlign::Center;
        auto& track = row.add<Panel>(std::string("EaseTrack") + e.name, make_box(Color{1, 1, 1, 0.06f}, 6));
        track.h_flags.expand = true;
        track.custom_minimum_size = {0, 24};
        auto& box = track.add<Panel>(std::string("EaseBox") + e.name, make_box(e.color, 5));
        // Centred by hand in the track: a box 18 high in 24 leaves 3 above and below. `move`
        // repeats that 3 as its y, so both must change together.
        box.set_rect(0, 3, 34, 18);
        // 0 → 1 → 0 across the track's current width, eased both ways.
        auto move = [&box, &track](float t) { box.move_to({t * (track.size().x - box.size().x), 3}); };
        // Out on the way there and In on the way back make the return the outward move played in
        // reverse, which keeps the curves comparable. BACK and ELASTIC take t past 1, so their
        // boxes overshoot the right end for a moment. The track's size is read on every call, so a
        // new layout needs no new tween; the lambda refers to the box and track nodes themselves,
        // which must live as long as the tween runs.
        auto t = tree.create_tween();
        t->set_loops();
        t->method(move, 0.0f, 1.0f, 1.3).trans(e.trans).ease(EaseDir::Out);
        t->interval(0.25);
        t->method(move, 1.0f, 0.0f, 1.3).trans(e.trans).ease(EaseDir::In);
        t->interval(0.25);
    }
}

void build_ambient_dust(Node& effects, Vec2 viewport) {
    auto& dust = effects.add<ParticleEmitter>("AmbientDust");
    dust.position = viewport * 0.5f;
    EmitterParams& p = dust.params;
    p.image = Image::load("assets/particles/circle_05.png");
    p.amount = 36;
    p.lifetime = 8;
    p.preprocess = 4;
    // Half the viewport plus a tenth of that, so specks also start beyond the edges, with a floor
    // for small windows. At 720 x 1280 the width gives 396 and is raised to 400, while the height
    // gives 704 and stands. The viewport_changed handler in build_showcase repeats this formula
    // and has to match it.
    p.emission_half_extents = {std::max(400.0f, 0.55f * viewport.x), std::max(660.0f, 0.55f * viewport.y)};
    p.direction = {0.14f, -1};
    p.spread_degrees = 32;
    p.gravity = {0, -6};
    p.speed_min = 10, p.speed_max = 26;
    p.size_min = 0.016f * 4, p.size_max = 0.048f * 4;
    // Alpha is 0 at both ends, so specks fade in and out and never pop. They are brightest at 0.28
    // of their life, 2.24 seconds into 8.
    p.ramp = {{0, {0.98f, 0.85f, 0.44f, 0}}, {0.28f, {0.98f, 0.85f, 0.44f, 0.3f}}, {0.72f, {0.48f, 0.92f, 0.7f, 0.2f}}, {1, {0.98f, 0.85f, 0.44f, 0}}};
}

}  // namespace

// Builds the whole screen under the tree's root. The effects node has to exist before the column,
// because build_buttons ties the live button to it, yet it must be drawn last, hence the move once
// both are in place.
void build_showcase(SceneTree& tree) {
    static const Faces faces;  // loaded once, shared by every label
    Control& root = tree.root();
    build_background(root);

    // Effects live in viewport coordinates under the column.
    auto& effects = root.add<Node>("Effects");
    build_ambient_dust(effects, tree.viewport_size());

    // The column: at most 720 wide, centred, the full height.
    auto& shell = root.add<MarginBox>("Column");
    // Both horizontal anchors sit at the centre, so the offsets of 360 either side make the column
    // 720 wide at any viewport width, and the vertical anchors stretch it from top to bottom.
    shell.set_anchors(0.5f, 0, 0.5f, 1);
    shell.set_offsets(-360, 0, 360, 0);
    shell.set_margins(24);
    auto& column = shell.add<VBox>("Content");
    column.separation = 18;

    build_title(column, tree, faces);
    build_text_panel(column, faces);
    build_box_row(column, faces);
    build_buttons(column, effects, faces);
    build_text_input(column, faces);
    build_icons_and_effect(column, tree, faces);
    build_ease_rows(column, tree, faces);

    // The effect layer sits above the column so bursts fly over the buttons.
    root.move_child(effects, root.child_count() - 1);

    // Keys no control took: accept fires a burst in the middle of the screen.
    tree.unhandled_key.connect([&tree, &effects](KeyAction action, Key) {
        if (action == KeyAction::Accept) spawn_burst(effects, tree.viewport_size() * 0.5f);
    }).release();
    tree.viewport_changed.connect([&tree, &effects](Vec2 size) {
        // Looked up by the name given in build_ambient_dust, so renaming the node there would
        // quietly stop the dust from following the window. Bursts need no such care, as they take
        // their position when they are spawned.
        if (auto* dust = effects.find_as<ParticleEmitter>("AmbientDust")) {
            dust->position = size * 0.5f;
            dust->params.emission_half_extents = {std::max(400.0f, 0.55f * size.x), std::max(660.0f, 0.55f * size.y)};
        }
        (void)tree;
    }).release();
}

}  // namespace veldar
