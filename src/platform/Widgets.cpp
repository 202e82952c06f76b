/*
 * Measures, lays out, draws and feeds input to the basic controls: boxes, pictures, text, buttons
 * and a one-line text field. Content setters mark cached text as stale or ask for a layout;
 * minimum-size and draw calls then shape text again when its cache no longer fits. Panels place
 * children inside their margins and can leave out the part of their own box that an opaque panel
 * drawn later hides. Pointer and key handlers change a few state fields, which draw() reads to
 * pick styles, and report through signals. Text positions count code points, and the UTF-8 helpers
 * turn them into byte offsets.
 */
#include "platform/Widgets.h"


#include <algorithm>
#include <cmath>

#include "platform/SceneTree.h"

namespace veldar {
namespace {

const Font& font_or_default(const FontRef& f) { return f ? *f : *Font::default_font(); }

// Margins wider than the box give a zero size, not a negative one: width 10 with margins 8 and 8
// leaves 0.
Rect2 inside_margins(Vec2 size, const Sides& m) {
    return {m.left, m.top, std::max(0.0f, size.x - m.left - m.right), std::max(0.0f, size.y - m.top - m.bottom)};
}

// Code points in a UTF-8 string, and the byte offset of the n-th one.
std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts the
    // characters.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// For "aéb", character 2 starts at byte 3, since é takes two bytes. An index at or past the end
// gives the byte size, so callers may pass the caret at the end of the text.
std::size_t utf8_offset(std::string_view s, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) return i;
            ++n;
        }
        ++i;
    }
    return s.size();
}

// The well-formed sequences of `in`, dropping control characters and broken bytes.
std::string utf8_clean(std::string_view in) {
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        // The lead byte gives the length: C3 means 2, E2 means 3, and a stray continuation byte
        // gives 0.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= in.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            // Skips a single byte, so a good character right after a broken one is still found.
            ++i;
            continue;
        }
        if (!(len == 1 && (c < 0x20 || c == 0x7F))) out.append(in.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

// Panel ----------------------------------------------------------------------

Panel::Panel(std::string name, BoxStyleRef s) : Control(std::move(name)), style(std::move(s)) {}

Vec2 Panel::content_minimum_size() const {
    // Without a style the panel asks for no room, whatever its children need.
    if (!style) return {};
    Vec2 m;
    for (const auto& c : children())
        if (Control* k = c->as_control(); k && k->visible) {
            const Vec2 km = k->minimum_size();
            // Children share the same area and may overlap, so the largest width and height count,
            // not their sums.
            m = {std::max(m.x, km.x), std::max(m.y, km.y)};
        }
    return {m.x + style->content_margin.left + style->content_margin.right,
            m.y + style->content_margin.top + style->content_margin.bottom};
}

void Panel::layout_children() {
    // Children sit inside the content margins, anchored within that area.
    const Sides m = style ? style->content_margin : Sides{};
    const Rect2 area = inside_margins(size(), m);
    for (const auto& c : children()) {
        Control* k = c->as_control();
        if (!k) continue;
        // Anchors are fractions of the inner area and offsets are added to them. In an area 200
        // wide, anchors of 0.5 with offsets -20 and 20 give 80 to 120; a left margin of 10 then
        // puts the child at 90, 40 wide.
        const float x0 = area.size.x * k->anchor_left + k->offset_left;
        const float y0 = area.size.y * k->anchor_top + k->offset_top;
        const float x1 = area.size.x * k->anchor_right + k->offset_right;
        const float y1 = area.size.y * k->anchor_bottom + k->offset_bottom;
        k->place({area.position.x + x0, area.position.y + y0, x1 - x0, y1 - y0});
    }
}

namespace {

// True when `over` is drawn after `under`'s own drawing, whole: below their
// nearest shared ancestor, the branch that holds `over` comes later than the
// one that holds `under`, and no clip on `over`'s way up may cut it short.
bool drawn_after(const Node& under, const Node& over) {
    // Climbs from the nearest ancestor of `under` until one also holds `over`. There the order of
    // the two branches among the children decides.
    for (const Node* shared = under.parent(); shared; shared = shared->parent()) {
        const Node* under_branch = &under;
        while (under_branch->parent() != shared) under_branch = under_branch->parent();
        const Node* over_branch = &over;
        bool clipped = false;
        while (over_branch && over_branch->parent() != shared) {
            over_branch = over_branch->parent();
            clipped = clipped || (over_branch && over_branch->clip_children);
        }
        if (!over_branch) continue;  // `over` lies outside this ancestor: look higher
        // Equal branches mean that one node holds the other, so the covering order cannot be told
        // from siblings.
        if (clipped || over_branch == under_branch) return false;
        for (const auto& c : shared->children()) {
            if (c.get() == under_branch) return true;
            if (c.get() == over_branch) return false;
        }
        return false;
    }
    return false;
}

// Gives the part of `under`, in its own coordinates, that `over` surely hides, or an empty
// rectangle. It errs towards empty: too small a result costs some drawing, while too large a one
// would leave a hole.
Rect2 hidden_part(const Control& under, const Panel& over) {
    if (!over.style || over.effect || over.blend != BlendMode::Normal || !over.is_visible_in_tree() ||
        !drawn_after(under, over))
        return {};
    const BoxStyle& box = *over.style;
    const bool bordered = box.border.top > 0 || box.border.left > 0 || box.border.right > 0 || box.border.bottom > 0;
    // Anything less than fully opaque lets `under` show through, a border included when it has a
    // width.
    if (over.effective_modulate().a * over.self_modulate.a < 1 || box.bg.a < 1 || (bordered && box.border_color.a < 1))
        return {};
    // Inside the rounded corners and the edge's smoothing (a rectangle inset
    // by 0.3 of the radius clears a quarter circle of that radius; the
    // smoothing widens in local units as the cover is squeezed).
    const Transform2D over_xf = over.global_transform();
    const float over_scale = over_xf.uniform_scale();
    // Written this way round so that a NaN scale is turned down along with zero.
    if (!(over_scale > 0)) return {};
    // The exact factor for the corner is 1 - 1/√2, about 0.293. With radius 10 and scale 0.5 the
    // inset is 3 + 6 = 9.
    const float inset = 0.3f * box.corner_radius + 3 / std::min(1.0f, over_scale);
    const float half_w = over.size().x * 0.5f - inset, half_h = over.size().y * 0.5f - inset;
    if (half_w <= 0 || half_h <= 0) return {};
    // The cover in `under`'s space is a parallelogram about its centre (the
    // cover moved, turned, scaled or flipped through its card). The upright
    // rectangle about that centre with half sizes x, y lies inside it when
    // its corners do: mapped back into the cover, |m.a| x + |m.c| y <= half_w
    // and |m.b| x + |m.d| y <= half_h. The largest such rectangle touches one
    // pair of sides at its middle, or both at its corners.
    const Transform2D to_under = under.global_transform().inverse() * over_xf;
    const Transform2D m = to_under.inverse();
    // Coefficients of the two limits above: a1 and b1 belong to half_w, a2 and b2 to half_h.
    const float a1 = std::abs(m.a), b1 = std::abs(m.c), a2 = std::abs(m.b), b2 = std::abs(m.d);
    if (a1 + b1 <= 0 || a2 + b2 <= 0) return {};
    Vec2 best{0, 0};
    const auto consider = [&](float x, float y) {
        // The 1.0001 forgives rounding for a candidate that lies exactly on a limit; the later
        // shrink by 0.999 brings the result back inside.
        if (!(x > 0 && y > 0) || a1 * x + b1 * y > half_w * 1.0001f || a2 * x + b2 * y > half_h * 1.0001f) return;
        if (x * y > best.x * best.y) best = {x, y};
    };
    // Along one limit the area x * y peaks where both terms use half of it. For a square cover of
    // half size 100 turned by 45 degrees at the same scale, a1 and b1 are about 0.707 and x and y
    // about 70.7.
    if (a1 > 0 && b1 > 0) consider(half_w / (2 * a1), half_w / (2 * b1));
    if (a2 > 0 && b2 > 0) consider(half_h / (2 * a2), half_h / (2 * b2));
    // The point where both limits meet. An unturned cover has b1 = a2 = 0, so this is the one
    // candidate tried, and at equal scale it gives x = half_w and y = half_h. Parallel limits have
    // no such point, hence the test of det.
    if (const float det = a1 * b2 - a2 * b1; std::abs(det) > 1e-12f)
        consider((half_w * b2 - half_h * b1) / det, (a1 * half_h - a2 * half_w) / det);
    best = best * 0.999f;
    const Vec2 centre = to_under.apply(over.size() * 0.5f);
    // A sliver of `under` is not worth drawing the rest in pieces (a cover
    // turned far, or edge-on in its flip).
    const float w = std::min(centre.x + best.x, under.size().x) - std::max(centre.x - best.x, 0.0f);
    const float h = std::min(centre.y + best.y, under.size().y) - std::max(centre.y - best.y, 0.0f);
    // The overlap must reach a quarter of `under`: for a 200 by 100 panel, 5000 of its 20000
    // square units.
    if (w <= 0 || h <= 0 || w * h < 0.25f * under.size().x * under.size().y) return {};
    return {centre - best, best * 2.0f};
}

}  // namespace

// Without a cover the empty rectangle tells that nothing is hidden.
Rect2 hidden_by_cover(const Control& under) { return under.covered_by ? hidden_part(under, *under.covered_by) : Rect2{}; }

void Panel::draw(Renderer& r) {
    if (style) r.draw_box({{0, 0}, size()}, *style, hidden_by_cover(*this));
}

// ColorRect --------------------------------------------------------------------

ColorRect::ColorRect(std::string name, Color c) : Control(std::move(name)), color(c) {}

void ColorRect::draw(Renderer& r) { r.draw_rect({{0, 0}, size()}, color); }

// ImageRect ---------------------------------------------------------------------

ImageRect::ImageRect(std::string name, ImageRef img) : Control(std::move(name)), image(std::move(img)) {
    mouse_filter = MouseFilter::Ignore;
}

void ImageRect::set_path(std::string_view path) {
    // Laid out already (a card showing its next face): the picture decodes
    // for the size it will be drawn at, as the renderer reckons it.
    const float scale = Image::display_scale();
    // Stays empty while there is no display scale or no size yet, so load() then gets no size to
    // aim for.
    Image::DrawnSize drawn;
    if (scale > 0 && size().x > 0 && size().y > 0)
        drawn = [this, scale](Vec2 natural) {
            Rect2 dest, uv;
            placement(natural, dest, uv);
            // The size the whole picture would have on screen, its cropped parts included. A 200
            // by 100 picture covering a 100 by 100 box shows half its width, so at scale 2 this
            // gives 400 by 200. The 1e-3 guards the division.
            return Vec2{dest.size.x / std::max(uv.size.x, 1e-3f) * scale, dest.size.y / std::max(uv.size.y, 1e-3f) * scale};
        };
    image = Image::load(path, drawn);
    note_content_changed();
}

void ImageRect::image_placement(Rect2& dest, Rect2& uv) const {
    if (!image) {
        dest = {{0, 0}, size()};
        uv = {0, 0, 1, 1};
        return;
    }
    placement(image->size(), dest, uv);
}

void ImageRect::placement(Vec2 natural, Rect2& dest, Rect2& uv) const {
    dest = {{0, 0}, size()};
    uv = {0, 0, 1, 1};
    // An empty picture or box has no aspect ratio; the full rectangles set above stand.
    if (natural.x <= 0 || natural.y <= 0 || size().x <= 0 || size().y <= 0) return;
    const float ia = natural.x / natural.y;
    const float ra = size().x / size().y;
    // Cover crops the longer side evenly. A picture of aspect 2 in a square box gets w = 0.5 and
    // shows u from 0.25 to 0.75.
    if (stretch == StretchMode::Cover) {
        if (ia > ra) {
            const float w = ra / ia;
            uv = {(1 - w) / 2, 0, w, 1};
        } else {
            const float h = ia / ra;
            uv = {0, (1 - h) / 2, 1, h};
        }
    } else if (stretch == StretchMode::KeepCentered) {
        // Shrinks or grows the picture to fit whole. Aspect 2 in a 100 by 100 box gives 100 by 50,
        // placed 25 from the top. Stretch modes not handled here fill the box and may distort.
        Vec2 s = ia > ra ? Vec2{size().x, size().x / ia} : Vec2{size().y * ia, size().y};
        dest = {(size() - s) * 0.5f, s};
    }
}

void ImageRect::draw(Renderer& r) {
    if (!image) return;
    Rect2 dest, uv;
    image_placement(dest, uv);
    r.draw_image(*image, dest, uv, tint);
}

// Label ---------------------------------------------------------------------------

Label::Label(std::string name, std::string text) : Control(std::move(name)), text_(std::move(text)) {
    mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    note_content_changed();
    // The shape key compares this number, so a changed text is noticed without keeping or
    // comparing a second string.
    ++text_version_;
    queue_layout();
}

// Shapes on demand and keeps the result, so measuring and drawing share one layout. Const callers
// may still cause a reshape.
const TextLayout& Label::text_layout() const {
    const Font& f = font_or_default(font);
    // The width matters to the key just when wrapping; otherwise a resized label keeps its lines.
    ShapeKey key{&f, font_size, autowrap ? size().x : 0.0f, line_spacing, h_align, text_version_};
    const float box = h_align == HAlign::Left ? 0.0f : size().x;
    // Centred and right-aligned lines also depend on the box width, which the key leaves out, so
    // it is compared apart from it.
    if (!(key == shaped_key_) || (h_align != HAlign::Left && layout_.lines.size() && box != last_box_)) {
        shaped_key_ = key;
        last_box_ = box;
        TextOptions o;
        o.size = font_size;
        // At least 1, because 0 is what is passed for no wrapping.
        o.wrap_width = autowrap ? std::max(1.0f, size().x) : 0.0f;
        o.line_spacing = line_spacing;
        o.align = h_align;
        o.box_width = box;
        f.layout(text_, o, layout_);
        // The height of wrapped text follows from the width that layout gave it, so a new height
        // needs another layout. Remembering the height first ends the cycle once it settles.
        if (autowrap && layout_.size.y != last_min_height_) {
            last_min_height_ = layout_.size.y;
            if (tree()) tree()->queue_layout();
        }
    }
    return layout_;
}

Vec2 Label::content_minimum_size() const {
    const TextLayout& l = text_layout();
    // Wrapped text asks for no width, so a parent is free to make it narrower; its height is that
    // of the lines at the present width.
    if (autowrap) return {0, l.size.y};
    return l.size;
}

void Label::draw(Renderer& r) {
    const TextLayout& l = text_layout();
    if (l.glyphs.empty()) return;
    float y = 0;
    // Rounded down to keep the lines on whole units: a box of 20 with text of 13 gives 3, not 3.5.
    if (v_align == VAlign::Center) y = std::floor((size().y - l.size.y) / 2);
    else if (v_align == VAlign::Bottom) y = size().y - l.size.y;
    TextStyle s;
    s.color = color;
    s.outline_color = outline_color;
    s.outline_size = outline_size;
    s.shadow_color = shadow_color;
    s.shadow_offset = shadow_offset;
    r.draw_text(l, {0, y}, s);
}

// Button ---------------------------------------------------------------------------

Button::Button(std::string name, std::string text) : Control(std::move(name)), caption_(std::move(text)) {
    focus_mode = FocusMode::Click;
}

void Button::set_text(std::string_view text) {
    if (text == caption_) return;
    caption_.assign(text);
    note_content_changed();
    shaped_ = false;
    queue_layout();
}

ImageRect& Button::set_icon(std::string_view path, float margin) {
    icon_margin = margin;
    // The icon child is made on the first call and reused later, so changing the picture adds no
    // second child.
    if (!icon_) icon_ = &add<ImageRect>("Icon");
    icon_->set_path(path);
    icon_->stretch = StretchMode::KeepCentered;
    queue_layout();
    return *icon_;
}

ButtonState Button::state() const {
    // The order is the priority: a forced state beats disabled, then pressed, hover and focus.
    if (force_state) return *force_state;
    if (disabled) return ButtonState::Disabled;
    // Dragging off a held button drops the pressed look, and coming back restores it, as
    // on_pointer() keeps inside_ current.
    if (pressing_ && inside_) return ButtonState::Pressed;
    if (is_hovered()) return ButtonState::Hover;
    if (has_focus() && tree()->focus_visible()) return ButtonState::Focus;
    return ButtonState::Normal;
}

const BoxStyle* Button::current_box() const {
    const BoxStyleRef* pick = &style_normal;
    switch (state()) {
    case ButtonState::Normal: break;
    case ButtonState::Hover: pick = &style_hover; break;
    case ButtonState::Pressed: pick = &style_pressed; break;
    // Focus without a style of its own borrows the hover style, and the check below falls back to
    // the normal one. The result is null when that is missing too.
    case ButtonState::Focus: pick = style_focus ? &style_focus : &style_hover; break;
    case ButtonState::Disabled: pick = &style_disabled; break;
    }
    if (*pick) return pick->get();
    return style_normal.get();
}

Color Button::current_label_color() const {
    switch (state()) {
    case ButtonState::Normal: return label_normal;
    case ButtonState::Hover: return label_hover;
    case ButtonState::Pressed: return label_pressed;
    case ButtonState::Focus: return label_focus;
    case ButtonState::Disabled: return label_disabled;
    }
    return label_normal;
}

static void shape_caption(const Font& f, float size, const std::string& text, TextLayout& out) {
    TextOptions o;
    o.size = size;
    f.layout(text, o, out);
}

Vec2 Button::content_minimum_size() const {
    const Font& f = font_or_default(font);
    // The font's address and size are compared here because they are plain fields that can change
    // without a setter.
    if (!shaped_ || shaped_font_ != &f || shaped_size_ != font_size) {
        shape_caption(f, font_size, caption_, layout_);
        shaped_ = true;
        shaped_font_ = &f;
        shaped_size_ = font_size;
    }
    // The normal style's margins serve in each state, so hovering or pressing does not change the
    // size asked for.
    const Sides m = style_normal ? style_normal->content_margin : Sides{};
    const Vec2 text = caption_.empty() ? Vec2{} : layout_.size;
    return {text.x + m.left + m.right, text.y + m.top + m.bottom};
}

void Button::layout_children() {
    Control::layout_children();
    if (icon_) {
        // Runs after the base layout so that this place wins over the one from the icon's own
        // anchors. A margin of 6 in a 40 by 40 button leaves 28 by 28.
        icon_->place({icon_margin, icon_margin, std::max(0.0f, size().x - 2 * icon_margin),
                      std::max(0.0f, size().y - 2 * icon_margin)});
    }
}

void Button::draw(Renderer& r) {
    const BoxStyle* box = current_box();
    // With no disabled style, current_box() hands back the normal one, which is dimmed here to
    // tell the states apart.
    const bool plain_disabled = state() == ButtonState::Disabled && !style_disabled;
    if (box) {
        if (plain_disabled) {
            // A copy, since the style is held by reference and other controls may use it too.
            BoxStyle dim = *box;
            dim.bg = dim.bg.darkened(0.35f).mixed(Color{0.5f, 0.5f, 0.5f, dim.bg.a}, 0.4f);
            dim.border_color = dim.border_color.darkened(0.35f);
            r.draw_box({{0, 0}, size()}, dim);
        } else {
            r.draw_box({{0, 0}, size()}, *box);
        }
    }
    if (caption_.empty()) return;
    content_minimum_size();  // shapes the caption when needed
    const Rect2 area = inside_margins(size(), box ? box->content_margin : Sides{});
    // Centres the text in the area; a caption wider than the area spills over equally on both
    // sides.
    const Vec2 at = area.position + (area.size - layout_.size) * 0.5f;
    TextStyle s;
    s.color = current_label_color();
    s.outline_color = outline_color;
    s.outline_size = outline_size;
    r.draw_text(layout_, {std::floor(at.x), std::floor(at.y)}, s);
}

bool Button::on_pointer(const PointerEvent& e) {
    if (e.button != 1) return false;
    switch (e.phase) {
    case PointerPhase::Down:
        pressing_ = inside_ = true;
        button_down.emit();
        return true;
    case PointerPhase::Move:
        // Tracks whether the pointer is over the button while held, which state() turns into the
        // pressed look.
        if (pressing_) inside_ = has_point(e.local);
        return pressing_;
    case PointerPhase::Up: {
        if (!pressing_) return false;
        const bool released_inside = has_point(e.local);
        // Cleared before the signals, so handlers find the button already released.
        pressing_ = inside_ = false;
        const std::weak_ptr<void> alive = lifetime();  // a handler may free this button
        button_up.emit();
        // A click counts when the release is inside. Released elsewhere, the button sends
        // button_up alone.
        if (released_inside && !alive.expired()) pressed.emit();
        return true;
    }
    case PointerPhase::Cancel:
        // A cancelled press ends with button_up, so a listener that reacted to button_down can
        // undo it, but without `pressed`.
        if (pressing_) {
            pressing_ = inside_ = false;
            button_up.emit();
        }
        return true;
    }
    return false;
}

bool Button::on_key(const KeyEvent& e) {
    if (e.action != KeyAction::Accept || focus_mode == FocusMode::None) return false;
    // A key press plays the whole click at once. Repeats and the release are still taken, but do
    // nothing, so holding the key clicks once.
    if (e.pressed && !e.repeat) {
        const std::weak_ptr<void> alive = lifetime();  // a handler may free this button
        button_down.emit();
        if (!alive.expired()) button_up.emit();
        if (!alive.expired()) pressed.emit();
    }
    return true;
}

// TextInput ------------------------------------------------------------------------

TextInput::TextInput(std::string name) : Control(std::move(name)) { focus_mode = FocusMode::Click; }

void TextInput::set_text(std::string_view t) {
    std::string clean = utf8_clean(t);
    // A max_length of 0 or less means no limit. The cut falls on a character boundary.
    if (max_length > 0 && utf8_length(clean) > static_cast<std::size_t>(max_length))
        clean.resize(utf8_offset(clean, static_cast<std::size_t>(max_length)));
    text_ = std::move(clean);
    // The caret goes to the end. No text_changed is sent from here, so a handler may set the text
    // without calling itself again.
    caret_ = utf8_length(text_);
    shaped_ = false;
}

void TextInput::insert(std::string_view utf8) {
    std::string clean = utf8_clean(utf8);
    if (clean.empty()) return;
    if (max_length > 0) {
        const std::size_t have = utf8_length(text_);
        // With max_length 10 and 8 characters present, room is 2 and the rest of a longer
        // insertion is dropped.
        const std::size_t room = have >= static_cast<std::size_t>(max_length) ? 0 : max_length - have;
        if (room == 0) return;
        if (utf8_length(clean) > room) clean.resize(utf8_offset(clean, room));
    }
    const std::size_t at = utf8_offset(text_, caret_);
    text_.insert(at, clean);
    // The caret advances by characters, not bytes: inserting "é" moves it by 1 although the text
    // grows by 2.
    caret_ += utf8_length(clean);
    shaped_ = false;
    blink_ = 0;
    text_changed.emit(text_);
}

Vec2 TextInput::content_minimum_size() const {
    const Font& f = font_or_default(font);
    const Sides m = style_normal ? style_normal->content_margin : Sides{};
    // The width does not follow the text, which scrolls inside; 40 units are the least left for
    // it.
    return {m.left + m.right + 40, f.line_height(font_size) + m.top + m.bottom};
}

void TextInput::update(double dt) {
    blink_ += dt;
    // One blink cycle lasts 1.06 seconds, and draw() shows the caret for the first 0.53. Setting
    // blink_ to 0 makes it visible at once.
    if (blink_ > 1.06) blink_ -= 1.06;
}

bool TextInput::on_pointer(const PointerEvent& e) {
    if (e.phase == PointerPhase::Down) {
        // A press puts the caret at the end, wherever it lands.
        caret_ = utf8_length(text_);
        blink_ = 0;
    }
    return true;
}

bool TextInput::on_key(const KeyEvent& e) {
    if (!e.pressed) return true;
    const std::size_t len = utf8_length(text_);
    switch (e.key) {
    case Key::Backspace:
        if (caret_ > 0) {
            // Both ends are byte offsets of whole characters: in "aé" with the caret at 2 they are
            // 1 and 3, so the two bytes of é go together.
            const std::size_t a = utf8_offset(text_, caret_ - 1), b = utf8_offset(text_, caret_);
            text_.erase(a, b - a);
            --caret_;
            shaped_ = false;
            text_changed.emit(text_);
        }
        break;
    case Key::Delete:
        if (caret_ < len) {
            const std::size_t a = utf8_offset(text_, caret_), b = utf8_offset(text_, caret_ + 1);
            text_.erase(a, b - a);
            shaped_ = false;
            text_changed.emit(text_);
        }
        break;
    case Key::Left: caret_ = caret_ > 0 ? caret_ - 1 : 0; break;
    case Key::Right: caret_ = std::min(len, caret_ + 1); break;
    case Key::Home: caret_ = 0; break;
    case Key::End: caret_ = len; break;
    case Key::Enter:
    case Key::KeypadEnter: text_submitted.emit(text_); break;
    // A single line has no use for Up and Down: they move on, as Tab does.
    case Key::Up:
    case Key::Down:
    case Key::Escape:
    // Returned as not handled, before the blink is reset.
    case Key::Tab: return false;
    default: break;
    }
    blink_ = 0;
    if (!preedit_.empty()) shaped_ = false;  // the composition moves with the caret
    return true;
}

bool TextInput::on_text(std::string_view utf8) {
    // The commit replaces the composition it finishes.
    if (!preedit_.empty()) {
        preedit_.clear();
        // Needed here because insert() returns early, without marking the shape stale, when
        // nothing is left to insert or the field is full.
        shaped_ = false;
    }
    insert(utf8);
    return true;
}

bool TextInput::on_text_editing(std::string_view utf8, int cursor) {
    std::string clean = utf8_clean(utf8);
    const std::size_t len = utf8_length(clean);
    // The cursor counts characters within the composition. A negative one means its end, and one
    // past the end is held to it.
    const std::size_t at = cursor < 0 ? len : std::min(len, static_cast<std::size_t>(cursor));
    if (clean == preedit_ && at == preedit_cursor_) return true;
    // Kept apart from text_ until committed, so it sends no text_changed and does not count
    // towards max_length.
    preedit_ = std::move(clean);
    preedit_cursor_ = at;
    shaped_ = false;
    blink_ = 0;
    return true;
}

void TextInput::on_focus_changed(bool focused) {
    blink_ = 0;
    // An unfinished composition is dropped when focus leaves; the committed text stays.
    if (!focused && !preedit_.empty()) {
        preedit_.clear();
        shaped_ = false;
    }
    if (tree() && tree()->on_text_input_wanted) tree()->on_text_input_wanted(focused, global_rect());
}

void TextInput::draw(Renderer& r) {
    const BoxStyle* box = has_focus() && style_focus ? style_focus.get() : style_normal.get();
    if (box) r.draw_box({{0, 0}, size()}, *box);
    const Font& f = font_or_default(font);
    const Rect2 area = inside_margins(size(), box ? box->content_margin : Sides{});
    const bool composing = !preedit_.empty();
    const bool empty = text_.empty() && !composing;
    // The composition is shaped inside the text at the caret; the flag alone
    // tracks it, so a steady frame compares one string and builds none.
    if (!shaped_ || shaped_font_ != &f || shaped_size_ != font_size ||
        (!composing && shaped_text_ != (empty ? placeholder : text_))) {
        shaped_font_ = &f;
        shaped_size_ = font_size;
        if (composing) {
            const std::size_t at = utf8_offset(text_, caret_);
            // With "abcd", the caret at 2 and the composition "xy", the shaped text becomes
            // "abxycd".
            shaped_text_.assign(text_, 0, at);
            shaped_text_ += preedit_;
            shaped_text_.append(text_, at, std::string::npos);
        } else {
            shaped_text_ = empty ? placeholder : text_;
        }
        TextOptions o;
        o.size = font_size;
        f.layout(shaped_text_, o, layout_);
        shaped_ = true;
    }
    // A character's x: the pen position of its glyph (one glyph per
    // character for the scripts a name field takes).
    const auto x_at = [this](std::size_t index) {
        // An index past the last glyph stands for the end of the text, where the caret goes after
        // the last character.
        return index >= layout_.glyphs.size() ? layout_.size.x : layout_.glyphs[index].x;
    };
    // An empty field shows the placeholder, but its caret stays at the start.
    const float caret_x = empty ? 0.0f : x_at(caret_ + (composing ? preedit_cursor_ : 0));
    // Scrolls just enough to keep the caret's 2 units in view: at 150 in an area of 100 the scroll
    // is 52, and the caret covers 98 to 100.
    const float scroll = std::max(0.0f, caret_x - area.size.x + 2);
    const float y = area.position.y + std::floor((area.size.y - f.line_height(font_size)) / 2);
    const float line_h = f.line_height(font_size);
    // Hides the text scrolled out on either side. The matching pop_clip() must run before
    // returning, or the clip would stay on for later drawing.
    r.push_clip(area);
    TextStyle s;
    s.color = empty ? placeholder_color : color;
    r.draw_text(layout_, {area.position.x - scroll, y}, s);
    if (composing) {
        // Underlines the composition from its first character to its end. The width is at least 1,
        // so a mark shows even where the glyphs have no width.
        const float x0 = x_at(caret_), x1 = x_at(caret_ + utf8_length(preedit_));
        r.draw_rect({area.position.x - scroll + x0, y + line_h - 2, std::max(1.0f, x1 - x0), 1.5f}, color);
    }
    if (has_focus() && blink_ < 0.53) {
        r.draw_rect({area.position.x - scroll + caret_x, y, 2, line_h}, caret_color);
    }
    r.pop_clip();
}

// Sprite ---------------------------------------------------------------------------

Sprite::Sprite(std::string name, ImageRef img) : Node(std::move(name)), image(std::move(img)) {}

void Sprite::draw(Renderer& r) {
    if (!image) return;
    const Vec2 s = image->size();
    // Centred on the node's origin, so it turns and scales about its middle: a 64 by 32 picture
    // starts at -32, -16.
    r.draw_image(*image, {s * -0.5f, s}, {0, 0, 1, 1}, tint);
}

}  // namespace veldar
