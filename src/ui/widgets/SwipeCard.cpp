/*
 * Runs one card from its deal to its answer: show_card resets the pose and turns the face up,
 * finish_reveal opens it to input, and fly_off carries it out and then emits choice_committed.
 * Pointer drags, a key's run-up and a hover's lean all write drag_offset_ and go through
 * apply_drag_visuals, so they share one pose and one banner. is_interactable shuts input out
 * during the reveal, the run-up and the flight, while card_on_its_way_ lets key_swipe keep a key
 * for the next card. update adds the idle sway, the tremble past the threshold and the pulse of
 * the hint arrows.
 */
#include "ui/widgets/SwipeCard.h"

#include <cmath>
#include <utility>

#include "platform/SceneTree.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/Builders.h"
#include "ui/kit/ThemeHelper.h"
#include "ui/widgets/CardTag.h"

namespace veldar {

namespace {

constexpr float W = card_drag::CARD_WIDTH;
constexpr float H = card_drag::CARD_HEIGHT;
// Depth of the frame's raised bottom edge. The faces, trim, badge and tag all take it off their
// heights or places, so a new depth here shifts them together.
constexpr float FRAME_LIP = 10;
// Below the middle, so a turn swings the top edge further than the bottom one: the top lies 0.62 H
// from the pivot, the bottom 0.38 H.
constexpr Vec2 WRAPPER_PIVOT{W * 0.5f, H * 0.62f};
// What a leaned card keeps free at the viewport's side edges.
constexpr float EDGE_ROOM = 6;
// Rest pose of the deck's upper card. build sets it, the reveal and snap_back return to it, and a
// drag or a flight moves away from it.
constexpr Vec2 UNDER_REST{0, 11};
constexpr float UNDER_REST_SCALE = 0.945f;
// The shadow plate is 20 px narrower than the card, so each place that sets its position adds 10
// to this x to centre it. Change the two numbers together.
constexpr Vec2 SHADOW_REST{0, 14};
constexpr double REVEAL_TIME = 0.44;  // from show_card until the card takes input
constexpr float HINT_W = 32, HINT_H = 44;
// The portrait's sheen band: its strength, and the places before and past the
// picture where a sweep starts and ends (the band lies wholly off it there).
constexpr float PORTRAIT_SHEEN = 0.34f;
constexpr float SHEEN_BEFORE = -0.6f, SHEEN_PAST = 1.9f;

// The switch has no default, so a compiler that checks enum switches can point out a new tint.
// PaleYellow leaves the switch and takes the neutral colour.
Color rim_color_of(card_drag::RimTint tint) {
    switch (tint) {
        case card_drag::RimTint::Amber: return COL_RIM_AMBER;
        case card_drag::RimTint::Green: return COL_RIM_GREEN;
        case card_drag::RimTint::PaleYellow: break;
    }
    return COL_RIM_NEUTRAL;
}

// Gives null when the shader cannot be loaded. The picture is then shown without an effect, and
// every later use of the portrait's effect tests for null first.
std::shared_ptr<ShaderEffect> portrait_effect(float corner, float sheen) {
    auto fx = ShaderEffect::load("card_portrait");
    if (!fx || !fx->is_loaded()) return nullptr;
    fx->set("corner_radius", corner);
    fx->set("sheen_pos", 0.5f);
    fx->set("sheen_strength", sheen);
    fx->set("rim_color", COL_RIM_GREEN);
    fx->set("rim_strength", 0.0f);
    fx->set("parallax_offset", Vec2{0, 0});
    fx->set("tilt_3d", Vec2{0, 0});
    fx->set("bottom_fade", 0.0f);
    return fx;
}

// A missing effect or parameter reads as a zero vector, which is also the rest value the snap back
// eases to.
Vec2 vec2_param(const ShaderEffect* fx, const char* name) {
    if (!fx) return {};
    const auto* p = fx->get(name);
    return p ? Vec2{p->v[0], p->v[1]} : Vec2{};
}

}  // namespace

SwipeCard::SwipeCard(std::string name, const CardDatabase& db, WidgetSounds& sounds)
    : Control(std::move(name)), db_(db), sounds_(sounds) {
    custom_minimum_size = CARD_SIZE;
    build();
}

void SwipeCard::build() {
    // The deck hangs from the card itself and not from the wrapper, so it stays behind when the
    // top card is dragged or flies off. This lowest card keeps the pose given here; no other
    // method moves it.
    under_lower_ = &quiet(add<Panel>("UnderCardLower", ThemeHelper::make_3d_panel(COL_CARD_FRAME.darkened(0.25f),
                                                                                COL_GOLD_DIM.darkened(0.35f), 26,
                                                                                FRAME_LIP, 12)));
    under_lower_->set_rect(0, 22, W, H);
    under_lower_->pivot_at_center = true;
    under_lower_->pivot = CARD_SIZE * 0.5f;
    under_lower_->scale = {0.89f, 0.89f};
    under_lower_->rotation = -0.025f;

    under_upper_ = &quiet(add<Panel>("UnderCardUpper", ThemeHelper::make_3d_panel(COL_CARD_FRAME, COL_GOLD_DIM, 26,
                                                                                FRAME_LIP, 14)));
    under_upper_->set_rect(UNDER_REST.x, UNDER_REST.y, W, H);
    under_upper_->pivot_at_center = true;
    under_upper_->pivot = CARD_SIZE * 0.5f;
    under_upper_->scale = {UNDER_REST_SCALE, UNDER_REST_SCALE};
    under_upper_->rotation = 0.018f;
    under_art_ = &quiet(under_upper_->add<ImageRect>("UnderCardArt"));
    under_art_->set_path(CARD_BACK);
    under_art_->stretch = StretchMode::Cover;
    under_art_->set_rect(8, 8, W - 16, H - 16 - FRAME_LIP);
    under_art_->tint = {0.75f, 0.75f, 0.75f, 0.82f};
    under_art_->effect = portrait_effect(0.045f, 0.0f);

    // The arrows start clear and update fades them in when hints are wanted. They are children of
    // the card, not of the wrapper, so a drag does not carry them along.
    auto make_hint = [this](const char* name, const char* glyph) {
        auto& hint = add<Label>(name, glyph);
        hint.font = ThemeHelper::cond_bold();
        hint.font_size = TEXT_DISPLAY_SMALL;
        hint.color = COL_GOLD.mixed(COL_CREAM_MUTED, 0.35f);
        hint.h_align = HAlign::Center;
        hint.v_align = VAlign::Center;
        hint.set_opacity(0);
        return &hint;
    };
    hint_left_ = make_hint("HintLeft", "◄");
    // Both arrows leave a 22 px gap to the card: the left one ends at -54 + 32 = -22, the right
    // one starts at W + 22. update repeats the 54 and the 22 when it sways them.
    hint_left_->set_rect(-54, (H - HINT_H) * 0.5f, HINT_W, HINT_H);
    hint_right_ = make_hint("HintRight", "►");
    hint_right_->set_rect(W + 22, (H - HINT_H) * 0.5f, HINT_W, HINT_H);

    // Everything that travels with the hand hangs from this wrapper. The card around it stays put,
    // so pointer positions local to the card are not disturbed by the motion they cause.
    wrapper_ = &quiet(add<Control>("CardWrapper"));
    wrapper_->set_rect(0, 0, W, H);
    wrapper_->pivot = WRAPPER_PIVOT;

    auto shadow_box = ThemeHelper::make_panel({0, 0, 0, 0.38f}, Color::transparent(), 30, 0, 0);
    shadow_box->shadow_color = {0, 0, 0, 0.45f};
    shadow_box->shadow_size = 26;
    shadow_ = &quiet(wrapper_->add<Panel>("CardShadow", shadow_box));
    shadow_->set_rect(SHADOW_REST.x + 10, SHADOW_REST.y, W - 20, H - 8);

    // Both faces are children of the frame, so the flip has only to narrow and widen this one
    // panel about its centre, while the shadow beside it keeps its width.
    frame_ = &quiet(wrapper_->add<Panel>("CardFrame", ThemeHelper::make_3d_panel(COL_CARD_FRAME, COL_GOLD, 26,
                                                                               FRAME_LIP)));
    frame_->set_rect(0, 0, W, H);
    frame_->pivot_at_center = true;
    frame_->pivot = CARD_SIZE * 0.5f;
    // The opaque card hides the middle of the deck, the art on its top card
    // and the card's shadow plate.
    under_lower_->covered_by = under_upper_->covered_by = under_art_->covered_by = shadow_->covered_by = frame_;

    back_face_ = &quiet(frame_->add<ImageRect>("CardBack"));
    back_face_->set_path(CARD_BACK);
    back_face_->stretch = StretchMode::Cover;
    back_face_->set_rect(8, 8, W - 16, H - 16 - FRAME_LIP + 4);
    back_face_->effect = portrait_effect(0.045f, 0.18f);

    front_face_ = &quiet(frame_->add<Control>("CardFront"));
    front_face_->set_rect(0, 0, W, H);
    front_face_->visible = false;

    portrait_ = &quiet(front_face_->add<ImageRect>("Portrait"));
    portrait_->stretch = StretchMode::Cover;
    // Ends on the same line as the card back: 10 + (H - 24) and 8 + (H - 22) both give H - 14, so
    // the lower edge does not jump when the faces change places.
    portrait_->set_rect(10, 10, W - 20, H - 20 - FRAME_LIP + 6);
    portrait_->effect = portrait_effect(0.048f, PORTRAIT_SHEEN);
    set_portrait_param("bottom_fade", 0.32f);

    auto& trim = quiet(front_face_->add<Panel>(
        "GoldTrim", ThemeHelper::make_panel(Color::transparent(), COL_GOLD.with_alpha(0.55f), 16, 1.5f)));
    trim.set_rect(18, 18, W - 36, H - 36 - FRAME_LIP + 6);

    badge_ = &quiet(front_face_->add<Panel>("EmblemBadge", ThemeHelper::make_panel(COL_PANEL_DEEP.with_alpha(0.94f),
                                                                                  COL_GOLD, 27, 2.5f, 10)));
    // Stands 22 px in from the right edge and 22 px above the lip. Its top is at H - 86, which
    // puts its centre line at H - 59; the tag's top at H - 78 and height of 38 give the same line.
    badge_->set_rect(W - 22 - 54, H - FRAME_LIP - 22 - 54, 54, 54);
    badge_icon_ = &quiet(badge_->add<ImageRect>("EmblemIcon"));
    badge_icon_->stretch = StretchMode::KeepCentered;
    badge_icon_->tint = COL_GOLD_BRIGHT;
    badge_icon_->set_rect(12, 12, 30, 30);

    tag_ = &quiet(front_face_->add<Panel>("KindTag", ThemeHelper::make_panel(COL_PANEL_DEEP, COL_GOLD, 12, 2, 8)));
    // The tag sits on the badge's centre line, the two reading as one row.
    tag_->set_rect(22, H - FRAME_LIP - 22 - 27 - 19, 200, 38);
    tag_->visible = false;
    tag_label_ = &tag_->add<Label>("KindTagLabel");
    tag_label_->font = ThemeHelper::cond_bold();
    tag_label_->font_size = TEXT_LEAD;
    tag_label_->color = COL_GOLD_BRIGHT;
    tag_label_->h_align = HAlign::Center;
    tag_label_->v_align = VAlign::Center;
    tag_label_->set_anchors_preset(Preset::FullRect);

    auto banner_box = ThemeHelper::make_panel({0.03f, 0.05f, 0.07f, 0.9f}, Color::transparent(), 18, 0, 12);
    banner_box->border = {0, 0, 0, 3};
    banner_box->border_color = COL_GOLD;
    // The two 26 px side margins make up the 52 px taken off the choice label's width below;
    // change them together.
    banner_box->content_margin = {10, 26, 26, 12};
    banner_ = &quiet(front_face_->add<Panel>("ChoiceBanner", banner_box));
    banner_->set_rect(0, -12, W, 108);
    banner_->set_opacity(0);
    auto& banner_column = quiet(banner_->add<VBox>("ChoiceColumn"));
    banner_column.separation = 2;
    banner_column.set_anchors_preset(Preset::FullRect);
    banner_column.alignment = Anchor::Center;
    direction_badge_ = &banner_column.add<Label>("DirectionBadge");
    direction_badge_->font = ThemeHelper::cond_bold();
    direction_badge_->font_size = TEXT_BODY;
    direction_badge_->color = COL_GOLD;
    choice_label_ = &banner_column.add<Label>("ChoiceLabel");
    choice_label_->font = ThemeHelper::sans_bold();
    choice_label_->font_size = TEXT_CHOICE;
    choice_label_->color = COL_CREAM;
    choice_label_->autowrap = true;
    // A wrapping label needs its width up front, or it wraps at every word.
    choice_label_->custom_minimum_size = {W - 52, 0};
}

// Null while the card is in no tree, so every caller tests the result before use.
TweenRef SwipeCard::new_tween() {
    SceneTree* t = tree();
    return t ? t->create_tween(*this) : nullptr;
}

void SwipeCard::set_portrait_param(const char* name, float v) {
    if (portrait_->effect) portrait_->effect->set(name, v);
}
// The band off the picture is switched off, so the portrait's pass is built
// without it while the card rests after its sweep.
void SwipeCard::place_sheen(float pos) {
    // Both comparisons below are strict, so the two ends of a sweep leave the band off: -0.6 and
    // 1.9 give strength 0, while 0.5 gives 0.34.
    set_portrait_param("sheen_pos", pos);
    set_portrait_param("sheen_strength", pos > SHEEN_BEFORE && pos < SHEEN_PAST ? PORTRAIT_SHEEN : 0.0f);
}
void SwipeCard::set_portrait_param(const char* name, Vec2 v) {
    if (portrait_->effect) portrait_->effect->set(name, v);
}
void SwipeCard::set_portrait_param(const char* name, Color v) {
    if (portrait_->effect) portrait_->effect->set(name, v);
}

// Recolours the style boxes that build gave the panels, in place, so the layout stays as it was
// and only colours, pictures and the tag change from card to card.
void SwipeCard::dress_for(const Card& data) {
    const Character& who = db_.get_character(data.character);
    portrait_->set_path(portrait_path(who.portrait));
    badge_icon_->set_path(icon_path(who.icon));
    const Color accent = color_of(who.accent);
    frame_->style->bg = color_of(who.bg);
    frame_->style->border_color = accent.mixed(COL_GOLD, 0.52f);
    badge_->style->border_color = accent.mixed(COL_GOLD, 0.45f);

    const CardTag look = card_tag_for(data, db_.story_arcs());
    tag_->visible = look.visible;
    // A hidden tag keeps the look of an earlier card, which does no harm because width, colours
    // and text are all written again before a visible one is drawn. The y set in build is kept.
    if (look.visible) {
        tag_->set_rect(22, tag_->position.y, look.width, 38);
        tag_->style->bg = look.fill;
        tag_->style->border_color = look.border;
        tag_label_->set_text(look.text);
    }
}

// Can be called while an earlier card is still moving or from a choice_committed listener. It
// leaves kept_side_ alone on purpose of order: a key pressed during the last flight is answered by
// finish_reveal.
void SwipeCard::show_card(const Card& data, bool show_tutorial_hints) {
    card_data_ = data;
    show_hints_ = show_tutorial_hints;
    is_interactable = false;
    is_dragging_ = false;
    drag_offset_ = {};
    gate_ = {};

    dress_for(data);

    banner_->set_opacity(0);
    set_portrait_param("rim_strength", 0.0f);
    set_portrait_param("parallax_offset", Vec2{0, 0});
    set_portrait_param("tilt_3d", Vec2{0, 0});

    // The old tweens stop before the pose is reset; one left running would go on writing over the
    // values set below.
    reveal_.stop();
    keyboard_.stop();
    motion_.stop();
    wrapper_->move_to({0, 18});
    wrapper_->rotation = 0;
    wrapper_->scale = {0.93f, 0.93f};
    wrapper_->set_opacity(1);
    // A flip stopped halfway leaves the frame narrow, so its width is restored here before the new
    // flip starts.
    frame_->scale = {1, 1};
    back_face_->visible = true;
    front_face_->visible = false;
    shadow_->move_to(SHADOW_REST + Vec2{10, 0});
    under_upper_->move_to({0, 18});
    under_upper_->scale = {0.9f, 0.9f};

    sounds_.play_card_flip();
    // From here until finish_reveal a key is kept instead of dropped. shown_in_commit_ tells
    // fly_off's last callback, which may be the caller, that a new card has come.
    card_on_its_way_ = true;
    shown_in_commit_ = true;

    auto tw = new_tween();
    // The card has to be in a tree to be revealed: without one it stays face down and takes no
    // input.
    if (!tw) return;
    tw->set_parallel();
    if (kit::reduced_motion()) {
        // No flip: the face fades in where it rests, and takes input as late
        // as after a flip.
        wrapper_->move_to({0, 0});
        wrapper_->scale = {1, 1};
        wrapper_->set_opacity(0);
        back_face_->visible = false;
        front_face_->visible = true;
        under_upper_->move_to(UNDER_REST);
        under_upper_->scale = {UNDER_REST_SCALE, UNDER_REST_SCALE};
        tw->property(*wrapper_, Prop::Opacity, 1.0f, kit::REDUCED_MOTION_FADE);
        // Runs beside the fade, so the callback after it comes at 0.44 s even when the fade is
        // over sooner.
        tw->interval(REVEAL_TIME);
        tw->chain().callback([this] { finish_reveal(); });
        reveal_ = tw;
        return;
    }
    tw->property(*wrapper_, Prop::Position, Vec2{0, 0}, 0.18).trans(Trans::Cubic).ease(EaseDir::Out);
    tw->property(*wrapper_, Prop::Scale, Vec2{1.02f, 1.02f}, 0.16).trans(Trans::Quad).ease(EaseDir::Out);
    tw->property(*frame_, Prop::Scale, Vec2{0.01f, 1}, 0.14).trans(Trans::Quad).ease(EaseDir::In);
    tw->property(*under_upper_, Prop::Position, UNDER_REST, 0.24).trans(Trans::Cubic).ease(EaseDir::Out);
    tw->property(*under_upper_, Prop::Scale, Vec2{UNDER_REST_SCALE, UNDER_REST_SCALE}, 0.24)
        .trans(Trans::Cubic)
        .ease(EaseDir::Out);
    // The first group lasts as long as its longest part, 0.24 s, so the frame, down to a hundredth
    // of its width since 0.14 s, is edge-on when the faces change places. The second group takes
    // 0.2 s, and 0.24 + 0.2 is the 0.44 s of REVEAL_TIME.
    tw->chain().set_parallel().callback([this] {
        back_face_->visible = false;
        front_face_->visible = true;
        start_sheen_sweep();
    });
    tw->property(*frame_, Prop::Scale, Vec2{1, 1}, 0.2).trans(Trans::Back).ease(EaseDir::Out);
    tw->property(*wrapper_, Prop::Scale, Vec2{1, 1}, 0.2).trans(Trans::Quad).ease(EaseDir::Out);
    tw->chain().callback([this] { finish_reveal(); });
    reveal_ = tw;
}

// Input opens before the kept key is played, because keyboard_swipe turns away a card that is not
// interactable. The exchange empties kept_side_ first, so one key answers one card.
void SwipeCard::finish_reveal() {
    is_interactable = true;
    card_on_its_way_ = false;
    if (!kept_side_) return;
    const Side side = *std::exchange(kept_side_, std::nullopt);
    keyboard_swipe(side);
}

// A key is played at once on a resting card and kept while the next card is on its way, a later
// key replacing an earlier one. During a drag or another key's run-up it is dropped, as
// card_on_its_way_ is false then.
void SwipeCard::key_swipe(Side side) {
    if (is_interactable && !is_dragging_) return keyboard_swipe(side);
    if (card_on_its_way_) kept_side_ = side;
}

// The sweep has its own slot because it outlasts the reveal: it starts at the face change and
// takes 0.65 s, while the card accepts input 0.2 s after that change.
void SwipeCard::start_sheen_sweep() {
    sheen_.stop();
    place_sheen(SHEEN_BEFORE);
    auto tw = new_tween();
    if (!tw || !portrait_->effect) return;
    // Only `this` in the capture, which std::function keeps without allocating;
    // the tween dies with the card.
    tw->method([this](float v) { place_sheen(v); }, SHEEN_BEFORE, SHEEN_PAST, 0.65).trans(Trans::Sine).ease(EaseDir::InOut);
    sheen_ = tw;
}

// Events of button 1 are reported as handled even when the card is closed to input, so a press
// during the reveal starts nothing. A drag exists only between Down and Up or Cancel, and the
// later phases do nothing without it.
bool SwipeCard::on_pointer(const PointerEvent& e) {
    if (e.button != 1) return false;
    switch (e.phase) {
        case PointerPhase::Down: {
            if (!is_interactable) return true;
            is_dragging_ = true;
            drag_start_ = e.local;
            drag_offset_ = {};
            gate_.threshold_crossed = false;
            sounds_.play_card_rustle();
            if (auto tw = new_tween()) {
                tw->property(*wrapper_, Prop::Scale, Vec2{1.03f, 1.03f}, 0.12).trans(Trans::Quad).ease(EaseDir::Out);
                motion_ = tw;
            }
            return true;
        }
        case PointerPhase::Move: {
            if (!is_interactable || !is_dragging_) return true;
            const Vec2 raw = e.local - drag_start_;
            // Measured from the press point and not added up from move to move, so the clamp
            // leaves no error behind when the pointer comes back into range.
            const auto o = card_drag::clamp_drag(raw.x, raw.y);
            drag_offset_ = {o.x, o.y};
            apply_drag_visuals();
            return true;
        }
        case PointerPhase::Up:
            if (!is_interactable || !is_dragging_) return true;
            release();
            return true;
        case PointerPhase::Cancel:
            // A gesture taken away from the card never answers it.
            if (!is_interactable || !is_dragging_) return true;
            is_dragging_ = false;
            snap_back();
            return true;
    }
    return false;
}

// Pushes the wrapper sideways until its global rect keeps EDGE_ROOM free. With a viewport 400 wide
// the right limit is 394: a card spanning 150 to 410 moves by -16, one starting at -20 moves by
// +26. It reads the current pose, so position and turn must be set first.
void SwipeCard::keep_wrapper_inside() {
    const SceneTree* t = tree();
    if (!t) return;
    const Rect2 r = wrapper_->global_rect();
    const float right = t->viewport_size().x - EDGE_ROOM;
    float shift = 0;
    if (r.position.x + r.size.x > right) shift = right - (r.position.x + r.size.x);
    else if (r.position.x < EDGE_ROOM) shift = EDGE_ROOM - r.position.x;
    // A card wider than the viewport stays centred on its lean's side.
    if (r.size.x > right - EDGE_ROOM) shift = 0;
    if (shift != 0) wrapper_->move_to({wrapper_->position.x + shift, wrapper_->position.y});
}

// Draws the pose for drag_offset_, whoever set it, and tells listeners through drag_updated. The
// caller writes drag_offset_ first.
void SwipeCard::apply_drag_visuals() {
    const card_drag::Pose p = card_drag::pose_for(drag_offset_.x, drag_offset_.y);
    wrapper_->move_to({p.wrapper.x, p.wrapper.y});
    wrapper_->rotation = p.wrapper_turn;
    keep_wrapper_inside();
    shadow_->move_to(Vec2{p.shadow.x + 10, p.shadow.y});
    under_upper_->scale = {p.under_scale, p.under_scale};
    under_upper_->move_to({0, p.under_offset});
    set_portrait_param("parallax_offset", Vec2{p.parallax.x, p.parallax.y});
    set_portrait_param("tilt_3d", Vec2{p.tilt.x, p.tilt.y});
    set_portrait_param("rim_color", rim_color_of(p.rim));
    set_portrait_param("rim_strength", p.rim_strength);
    place_sheen(p.sheen_pos);

    // Too small a lean names no side, so listeners get an empty side and the return comes before
    // the gate, which keeps the sounds silent.
    if (!p.leaning) {
        banner_->set_opacity(0);
        drag_updated.emit(std::nullopt, 0.0f);
        return;
    }
    const bool left = p.side < 0;
    const CardChoice& choice = left ? card_data_.left : card_data_.right;
    // Motion arrives every frame of a drag: only a change of side touches the texts.
    if (choice_label_->text() != choice.label) choice_label_->set_text(choice.label);
    // The text keeps to the trailing side: a card leaning left has its words aligned right, and
    // the other way round.
    const HAlign align = left ? HAlign::Right : HAlign::Left;
    choice_label_->h_align = align;
    direction_badge_->h_align = align;
    const std::string_view badge = left ? "◄ SOL KARAR" : "SAĞ KARAR ►";
    if (direction_badge_->text() != badge) direction_badge_->set_text(badge);
    banner_->set_opacity(p.banner_opacity);
    banner_->move_to({0, p.banner_offset});
    banner_->style->border_color = p.banner_bright ? COL_GOLD_BRIGHT : COL_GOLD;

    // The gate carries state from one pose to the next, so it is stepped once per leaning pose.
    // update reads its threshold_crossed to start the tremble.
    const auto cues = gate_.step(p);
    if (cues.tilt) sounds_.play_card_tilt();
    if (cues.snap) sounds_.play_card_snap();
    drag_updated.emit(left ? Side::left : Side::right, p.progress);
}

void SwipeCard::release() {
    is_dragging_ = false;
    // A drag of exactly COMMIT_THRESHOLD commits; anything shorter goes back. Only the sideways
    // distance counts, never the height.
    if (std::fabs(drag_offset_.x) >= COMMIT_THRESHOLD)
        fly_off(drag_offset_.x < 0 ? -1 : 1);
    else
        snap_back();
}

// Returns the pose to rest from wherever it stands, after an unfinished drag, a cancelled one or
// the end of a hover. Listeners are told first, so their preview goes while the card is still
// moving.
void SwipeCard::snap_back() {
    drag_updated.emit(std::nullopt, 0.0f);
    gate_.last_tilt_side = 0;
    auto tw = new_tween();
    if (!tw) return;
    tw->set_parallel();
    tw->property(*wrapper_, Prop::Position, Vec2{0, 0}, 0.34).trans(Trans::Back).ease(EaseDir::Out);
    tw->property(*wrapper_, Prop::Rotation, 0.0f, 0.34).trans(Trans::Back).ease(EaseDir::Out);
    tw->property(*wrapper_, Prop::Scale, Vec2{1, 1}, 0.25).trans(Trans::Quad).ease(EaseDir::Out);
    tw->property(*shadow_, Prop::Position, SHADOW_REST + Vec2{10, 0}, 0.3).trans(Trans::Linear);
    tw->property(*banner_, Prop::Opacity, 0.0f, 0.18).trans(Trans::Linear);
    tw->property(*under_upper_, Prop::Scale, Vec2{UNDER_REST_SCALE, UNDER_REST_SCALE}, 0.28).trans(Trans::Linear);
    tw->property(*under_upper_, Prop::Position, UNDER_REST, 0.28).trans(Trans::Linear);
    // Effect parameters are not node properties, so they are tweened through a getter and a
    // setter. The lambdas hold the shared pointer, which keeps the effect alive as long as the
    // tween needs it.
    if (auto fx = portrait_->effect) {
        tw->value([fx] { return fx->get_float("rim_strength"); }, [fx](float v) { fx->set("rim_strength", v); },
                  0.0f, 0.22)
            .trans(Trans::Linear);
        tw->value([fx] { return vec2_param(fx.get(), "parallax_offset"); },
                  [fx](Vec2 v) { fx->set("parallax_offset", v); }, Vec2{0, 0}, 0.22)
            .trans(Trans::Linear);
        tw->value([fx] { return vec2_param(fx.get(), "tilt_3d"); }, [fx](Vec2 v) { fx->set("tilt_3d", v); },
                  Vec2{0, 0}, 0.24)
            .trans(Trans::Linear);
    }
    motion_ = tw;
}

// Closes input at once but emits the choice only when the flight ends, 0.28 s later, the length of
// its longest part. Meanwhile the deck's upper card grows to nearly full size to take the empty
// place.
void SwipeCard::fly_off(int dir) {
    is_interactable = false;
    sounds_.play_swipe(dir);
    drag_updated.emit(std::nullopt, 0.0f);
    // Taken from the centre of the card itself, which does not move, so the exit point is the same
    // however far the wrapper was dragged.
    const Vec2 exit = global_transform().apply(CARD_SIZE * 0.5f) +
                      Vec2{card_drag::EXIT_SHIFT_X * static_cast<float>(dir), card_drag::EXIT_SHIFT_Y};
    auto tw = new_tween();
    if (!tw) return;
    const float d = static_cast<float>(dir);
    tw->set_parallel();
    tw->property(*wrapper_, Prop::Position, Vec2{680 * d, 130}, 0.28).trans(Trans::Cubic).ease(EaseDir::In);
    tw->property(*wrapper_, Prop::Rotation, 0.52f * d, 0.28).trans(Trans::Quad).ease(EaseDir::In);
    tw->property(*wrapper_, Prop::Opacity, 0.0f, 0.26).trans(Trans::Linear);
    tw->property(*under_upper_, Prop::Scale, Vec2{0.99f, 0.99f}, 0.24).trans(Trans::Cubic).ease(EaseDir::Out);
    tw->property(*under_upper_, Prop::Position, Vec2{0, 2}, 0.24).trans(Trans::Cubic).ease(EaseDir::Out);
    // The side and the exit wait in members, so the callback holds only `this`.
    commit_left_ = dir < 0;
    commit_exit_ = exit;
    card_on_its_way_ = true;
    // The flag is cleared just before the emit and set by show_card, so it shows whether a
    // listener dealt a new card during the call.
    tw->chain().callback([this] {
        shown_in_commit_ = false;
        choice_committed.emit(commit_left_ ? Side::left : Side::right, commit_exit_);
        // No card came of the answer: a key kept for it has nothing to answer.
        if (!shown_in_commit_) {
            card_on_its_way_ = false;
            kept_side_.reset();
        }
    });
    motion_ = tw;
}

// Plays the drag a hand would make, from 0 to KEYBOARD_RUNUP times the threshold sideways and 18
// px down, then calls fly_off directly, with no test of the distance. Input closes first, so
// neither a press nor a second key can break into the run-up.
void SwipeCard::keyboard_swipe(Side side) {
    if (!is_interactable || is_dragging_) return;
    const int dir = side == Side::left ? -1 : 1;
    is_interactable = false;
    keyboard_.stop();
    sounds_.play_card_tilt();
    auto tw = new_tween();
    if (!tw) return;
    tw->method(
          [this, dir](float t) {
              drag_offset_ = {static_cast<float>(dir) * COMMIT_THRESHOLD * card_drag::KEYBOARD_RUNUP * t, 18 * t};
              apply_drag_visuals();
          },
          0.0f, 1.0f, card_drag::KEYBOARD_RUNUP_TIME)
        .trans(Trans::Quad)
        .ease(EaseDir::Out);
    tw->callback([this, dir] { fly_off(dir); });
    keyboard_ = tw;
}

// Leans the card without starting a drag. An empty side zeroes the offset, and release then finds
// it below the threshold and snaps the card back. During a real drag the call is ignored.
void SwipeCard::preview_hover_tilt(std::optional<Side> side) {
    if (!is_interactable || is_dragging_) return;
    if (!side) {
        drag_offset_ = {};
        release();
        return;
    }
    const float d = *side == Side::left ? -1.0f : 1.0f;
    drag_offset_ = {card_drag::HOVER_LEAN_X * d, card_drag::HOVER_LEAN_Y};
    apply_drag_visuals();
}

// Seconds that one idle pose is held. At t = 0.12 the floor in update gives 0.10, so the frames
// from 0.10 up to 0.15 all show the same pose.
constexpr float IDLE_STEP = 0.05f;

// The limits leave room for the sway set in update, which peaks at 4.5 px and 0.011 rad against
// the 6 px and 0.015 rad allowed here. Widen them along with a stronger sway, or the art would
// blink on and off.
bool SwipeCard::hides_deck_art() const {
    // Near its rest place and opaque, the active card covers the back art of
    // the deck with some 15 px to spare, even through the idle sway.
    return wrapper_->opacity() >= 0.999f && frame_->scale.x >= 0.999f && wrapper_->scale.x >= 0.995f &&
           std::fabs(wrapper_->position.x) <= 3.0f && std::fabs(wrapper_->position.y) <= 6.0f &&
           std::fabs(wrapper_->rotation) <= 0.015f;
}

// Idle sway and tremble exclude each other, since one needs a drag and the other its absence.
// During the reveal, a key's run-up and the flight neither applies, and the tweens alone move the
// wrapper.
void SwipeCard::update(double dt) {
    idle_time_ += dt;
    const float t = static_cast<float>(idle_time_);
    const float offset_len = drag_offset_.length();
    if (is_interactable && !is_dragging_ && offset_len < 1.0f) {
        // The sway waits for a snap back to settle rather than fight it.
        if (!motion_.is_running()) {
            // The sway is slow (under half a pixel in 0.05 s), so its pose
            // moves in steps of that: the frames between show the card as it
            // was and need not draw it again.
            const float ts = std::floor(t / IDLE_STEP) * IDLE_STEP;
            wrapper_->move_to({0, 4.5f * std::sin(2.1f * ts)});
            wrapper_->rotation = 0.011f * std::sin(1.25f * ts);
            const float ix = 0.22f * std::sin(1.05f * ts);
            const float iy = 0.14f * std::cos(0.85f * ts);
            set_portrait_param("parallax_offset", Vec2{ix, iy});
            set_portrait_param("tilt_3d", Vec2{0.65f * ix, 0.55f * iy});
        }
    } else if (is_dragging_ && gate_.threshold_crossed) {
        // The tremble replaces the position from the last move event, adding at most 2.4 px across
        // and 1.6 px in height. The card also sinks by 0.11 of its sideways distance: 100 px
        // across gives 11 px down. Being a new position, it has to be held inside the viewport
        // again.
        const float a = std::fabs(drag_offset_.x);
        wrapper_->move_to({drag_offset_.x + 2.4f * std::sin(48 * t),
                           drag_offset_.y + 0.11f * a + 1.6f * std::cos(42 * t)});
        keep_wrapper_inside();
    }

    float target = 0;
    float sway = 0;
    if (show_hints_ && is_interactable && !is_dragging_) {
        // High contrast pulses the arrows between clear and full, never faint.
        target = kit::high_contrast() ? 0.8f + 0.2f * std::sin(3.6f * t) : 0.35f + 0.35f * std::sin(3.6f * t);
        sway = 6 * std::sin(3.6f * t);
    }
    // Share of the remaining way covered in this frame: 0.16 for 16 ms. The cap at 1 keeps a frame
    // longer than 0.1 s from overshooting the target.
    const float k = std::min(1.0f, 10.0f * static_cast<float>(dt));
    for (Label* hint : {hint_left_, hint_right_}) {
        float o = hint->opacity() + (target - hint->opacity()) * k;
        // The ease never quite lands; at rest the arrows are off, not drawn faint.
        if (target == 0 && o < 0.002f) o = 0;
        hint->set_opacity(o);
    }
    // Both arrows swing outwards and inwards together: a sway of 6 puts them at -60 and W + 28,
    // one of -6 at -48 and W + 16.
    hint_left_->move_to({-(54 + sway), hint_left_->position.y});
    hint_right_->move_to({W + 22 + sway, hint_right_->position.y});

    // Its capture and effect pass are wasted while nothing of it shows.
    under_art_->visible = !hides_deck_art();
}

// The handlers refer to the caller's pointer variable and not to the card it holds now, so they
// follow it when it is pointed at another card. That variable must outlive the connections added
// to `into`, and must point at a card whenever a button fires.
void connect_quick_answer(Button& button, Side side, SwipeCard* const& card, std::vector<Connection>& into) {
    into.push_back(button.pressed.connect([&card, side] { card->keyboard_swipe(side); }));
    into.push_back(button.mouse_entered.connect([&card, side] { card->preview_hover_tilt(side); }));
    into.push_back(button.mouse_exited.connect([&card] { card->preview_hover_tilt(std::nullopt); }));
}

}  // namespace veldar
