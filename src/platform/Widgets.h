#pragma once
// The widgets: panel, colour rectangle, image, label, button, text input and
// a free sprite (images placed by their centre, for effects).
//
//   auto& panel = root.add<Panel>("TopBar", make_box(Color::hex("111A21"), 16));
//   auto& label = panel.add<Label>("Title", "İSTANBUL");
//   label.font = Font::load("assets/fonts/PlayfairDisplay-Bold.ttf", 700);
//   label.font_size = 54; label.color = Color::hex("FFE285");
//   auto& play = root.add<Button>("PlayButton", "KARİYERE BAŞLA");
//   play.style_normal = make_box(...); play.style_hover = ...;
//   Connection c = play.pressed.connect([] { start(); });   // keep c alive
//
// A button's label sits inside the current state box's content margins; its
// optional child image ("Icon") fills the button less `icon_margin`.

#include <memory>
#include <optional>
#include <string>

#include "platform/BoxStyle.h"
#include "platform/Image.h"
#include "platform/Node.h"
#include "platform/Renderer.h"
#include "platform/Text.h"

namespace veldar {

// Draws a box style and lays out its children inside the content margins.
class Panel : public Control {
public:
    explicit Panel(std::string name = {}, BoxStyleRef style = {});
    const char* kind() const override { return "panel"; }
    BoxStyleRef style;
    Vec2 content_minimum_size() const override;
    void layout_children() override;
    void draw(Renderer& r) override;
};

// Where `under.covered_by` certainly hides `under`, in `under`'s space;
// empty when nothing covers it or the cover may not hide it (see-through,
// tinted, not drawn after it), or hides too little of it to be worth it.
Rect2 hidden_by_cover(const Control& under);

class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = {}, Color color = Color::white());
    const char* kind() const override { return "color_rect"; }
    Color color;
    void draw(Renderer& r) override;
};

enum class StretchMode {
    Stretch,      // fills the rectangle, proportions lost
    KeepCentered, // whole image, proportions kept, centred (letterboxed)
    Cover,        // fills the rectangle, proportions kept, the overflow cropped
};

class ImageRect : public Control {
public:
    explicit ImageRect(std::string name = {}, ImageRef image = {});
    const char* kind() const override { return "image"; }
    ImageRef image;
    StretchMode stretch = StretchMode::Stretch;
    Color tint = Color::white();
    // Loads by path (nothing drawn when it is missing).
    void set_path(std::string_view path);
    // Where the image lands and which part of it shows, for the current size.
    void image_placement(Rect2& dest, Rect2& src_uv) const;
    void draw(Renderer& r) override;

private:
    void placement(Vec2 natural, Rect2& dest, Rect2& src_uv) const;
};

class Label : public Control {
public:
    explicit Label(std::string name = {}, std::string text = {});
    const char* kind() const override { return "label"; }

    const std::string& text() const { return text_; }
    // Copies into the label's own string, whose room stays: a label that
    // changes between texts it has shown before allocates nothing.
    void set_text(std::string_view text);
    FontRef font;  // null: the default face
    float font_size = 16;
    Color color = Color::white();
    HAlign h_align = HAlign::Left;
    VAlign v_align = VAlign::Top;
    bool autowrap = false;   // wraps at the label's width
    float line_spacing = 0;
    Color outline_color = Color::transparent();
    float outline_size = 0;
    Color shadow_color = Color::transparent();
    Vec2 shadow_offset{0, 0};

    Vec2 content_minimum_size() const override;
    std::string text_for_dump() const override { return text_; }
    void draw(Renderer& r) override;
    // The shaped text for the current settings and width.
    const TextLayout& text_layout() const;

private:
    struct ShapeKey {
        const Font* font = nullptr;
        float size = -1, wrap = -1, spacing = -1;
        HAlign align = HAlign::Left;
        std::uint64_t text_version = 0;
        bool operator==(const ShapeKey&) const = default;
    };
    std::string text_;
    std::uint64_t text_version_ = 1;
    mutable ShapeKey shaped_key_;
    mutable TextLayout layout_;
    mutable float last_min_height_ = 0;
    mutable float last_box_ = -1;
};

enum class ButtonState { Normal, Hover, Pressed, Focus, Disabled };

class Button : public Control {
public:
    explicit Button(std::string name = {}, std::string text = {});
    const char* kind() const override { return "button"; }

    const std::string& text() const { return caption_; }
    void set_text(std::string_view text);
    FontRef font;
    float font_size = 18;
    BoxStyleRef style_normal, style_hover, style_pressed, style_focus, style_disabled;
    Color label_normal = Color::white(), label_hover = Color::white(), label_pressed = Color::white(),
          label_focus = Color::white(), label_disabled{1, 1, 1, 0.45f};
    Color outline_color = Color::transparent();
    float outline_size = 0;
    // Optional child image named "Icon", filling the button less icon_margin.
    ImageRect& set_icon(std::string_view path, float margin = 0);
    ImageRect* icon() const { return icon_; }
    float icon_margin = 0;

    ButtonState state() const;
    // Shows one state whatever the pointer does (style previews and galleries).
    std::optional<ButtonState> force_state;
    bool is_pressed() const { return pressing_ && inside_; }

    Signal<> pressed;      // press and release inside, or accept while focused
    Signal<> button_down;
    Signal<> button_up;

    Vec2 content_minimum_size() const override;
    std::string text_for_dump() const override { return caption_; }
    void layout_children() override;
    void draw(Renderer& r) override;
    bool on_pointer(const PointerEvent& e) override;
    bool on_key(const KeyEvent& e) override;

private:
    const BoxStyle* current_box() const;
    Color current_label_color() const;
    std::string caption_;
    mutable TextLayout layout_;
    mutable const Font* shaped_font_ = nullptr;
    mutable float shaped_size_ = -1;
    mutable bool shaped_ = false;
    bool pressing_ = false;
    bool inside_ = false;
    ImageRect* icon_ = nullptr;
};

// A single line of UTF-8 text, limited in characters (code points).
class TextInput : public Control {
public:
    explicit TextInput(std::string name = {});
    const char* kind() const override { return "text_input"; }

    const std::string& text() const { return text_; }
    // Replaces the text, cut to max_length; does not emit text_changed.
    void set_text(std::string_view text);
    int max_length = 0;  // 0: unlimited
    std::string placeholder;
    Color placeholder_color{1, 1, 1, 0.45f};
    Color color = Color::white();
    Color caret_color = Color::white();
    FontRef font;
    float font_size = 18;
    BoxStyleRef style_normal, style_focus;
    std::size_t caret() const { return caret_; }  // in characters

    // Inserts at the caret what fits under max_length.
    void insert(std::string_view utf8);
    Signal<std::string> text_changed;
    Signal<std::string> text_submitted;

    Vec2 content_minimum_size() const override;
    std::string text_for_dump() const override { return text_; }
    void update(double dt) override;
    void draw(Renderer& r) override;
    bool on_pointer(const PointerEvent& e) override;
    bool on_key(const KeyEvent& e) override;
    bool on_text(std::string_view utf8) override;
    bool on_text_editing(std::string_view utf8, int cursor) override;
    void on_focus_changed(bool focused) override;
    // The input method's unfinished text, shown underlined at the caret until committed.
    const std::string& composition() const { return preedit_; }

private:
    std::string text_;
    std::size_t caret_ = 0;
    std::string preedit_;
    std::size_t preedit_cursor_ = 0;  // in characters of preedit_
    double blink_ = 0;
    mutable TextLayout layout_;
    mutable std::string shaped_text_;
    mutable const Font* shaped_font_ = nullptr;
    mutable float shaped_size_ = -1;
    mutable bool shaped_ = false;
};

// An image centred on its position, sized `scale` × its own size; for
// pulses, orbs and glows that live outside layout.
class Sprite : public Node {
public:
    explicit Sprite(std::string name = {}, ImageRef image = {});
    const char* kind() const override { return "sprite"; }
    ImageRef image;
    Color tint = Color::white();
    void draw(Renderer& r) override;
};

}  // namespace veldar
