#pragma once
// The node tree.
//
//   auto& column = root.add<VBox>("Column");        // parent owns the child
//   column.separation = 12;
//   auto& title = column.add<Label>("Title", "VELDAR VE ZIMRAL");
//   Node* found = root.find("Title");                // depth-first, by name
//   Node* seen = root.find_visible("CloseButton");   // the first one that shows
//   Button* b = root.find_as<Button>("PlayButton");  // nullptr if absent or another kind
//
// Node is anything that draws or updates: it has a position, a drawing
// transform (scale and rotation about a pivot, which never affects layout),
// visibility, modulate (inherited tint and opacity) and self-modulate (this
// node only), a blend mode and an optional shader effect on its own drawing.
// Children draw in child order after their parent and take the pointer before
// it. Control adds a layout rectangle: anchors and offsets inside a plain
// parent, or a place given by a container; minimum sizes, expand and fill
// flags and a pointer filter.
//
// Inside a signal handler or an update, remove nodes with queue_free, which
// destroys them at the end of the frame. remove_child destroys nothing: it
// detaches the child at once (it and its subtree leave the tree, hearing
// on_exit_tree) and hands it back; the node dies only when the caller drops
// the returned pointer, and add_child may put it back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Effect.h"
#include "platform/Geometry.h"
#include "platform/Input.h"

namespace veldar {

class Renderer;
class SceneTree;
class Control;
class Panel;

enum class BlendMode { Normal, Additive };

class Node {
public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A short lower-case word for dumps ("node", "label", "button", ...).
    virtual const char* kind() const { return "node"; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // Tree --------------------------------------------------------------
    template <typename T, typename... Args>
    T& add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *child;
        add_child(std::move(child));
        return ref;
    }
    // Takes a node that has no parent (a fresh one, or one remove_child returned).
    Node& add_child(std::unique_ptr<Node> child);
    // Detaches and returns the child (nullptr if it is not ours).
    std::unique_ptr<Node> remove_child(Node& child);
    // Destroys the node at the end of the current frame (at once when outside a tree).
    void queue_free();
    void move_child(Node& child, std::size_t index);
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Depth-first search of the descendants (this node included).
    Node* find(std::string_view name);
    // The same search, skipping hidden nodes and everything under them: the
    // first node of that name that a player can see (nullptr when none
    // shows, or this node itself is hidden in its tree).
    Node* find_visible(std::string_view name);
    template <typename T>
    T* find_as(std::string_view name) {
        return dynamic_cast<T*>(find(name));
    }
    SceneTree* tree() const { return tree_; }

    // Visibility and colour ---------------------------------------------
    bool visible = true;
    bool is_visible_in_tree() const;
    // While the tree is paused, only nodes that have this set (or lie under
    // one that has) update, and only their tweens and timers run: the pause
    // sheet over a frozen game.
    bool runs_while_paused = false;
    bool runs_in_pause() const;
    Color modulate = Color::white();       // inherited by children
    Color self_modulate = Color::white();  // this node only
    float opacity() const { return modulate.a; }
    void set_opacity(float a) { modulate.a = a; }
    // Product of modulate over the ancestors and this node.
    Color effective_modulate() const;
    BlendMode blend = BlendMode::Normal;
    // Applies to this control's own drawing within its rectangle (not to its
    // children); plain nodes without a rectangle draw without it.
    std::shared_ptr<ShaderEffect> effect;

    // Placement and drawing transform ---------------------------------------
    // Top-left (controls) or origin (sprites, emitters) in the parent's space.
    Vec2 position;
    Vec2 scale{1, 1};
    float rotation = 0;
    // Point of the node's own space that scale and rotation turn about.
    Vec2 pivot;
    Transform2D local_transform() const { return Transform2D::local(position, pivot, scale, rotation); }
    Transform2D global_transform() const;
    Vec2 to_local(Vec2 global_point) const { return global_transform().inverse().apply(global_point); }

    // Per frame -------------------------------------------------------------
    // dt in seconds of game time, already clamped; must not read the clock.
    virtual void update(double /*dt*/) {}
    // Draws this node's own content in its local space; children follow.
    virtual void draw(Renderer& /*r*/) {}
    // Draws over the children (scroll thumbs, focus rings), in the same space.
    virtual void draw_over(Renderer& /*r*/) {}
    // Clip children to this node's rectangle (scroll areas).
    bool clip_children = false;
    virtual Control* as_control() { return nullptr; }

    // Fires when the node becomes part of a live tree, and when it leaves it.
    Signal<> entered_tree;
    Signal<> exiting_tree;

    // A token that expires with the node (tweens and timers hold it weakly).
    std::weak_ptr<void> lifetime() const { return alive_; }

    // Changes to what the scene shows so far in the process: nodes built and
    // destroyed, texts and pictures changed. A frame in which it holds still
    // showed nothing new (the frame bench's steady frames).
    static std::uint64_t scene_changes();
    static void note_content_changed();

protected:
    virtual void on_enter_tree() {}
    virtual void on_exit_tree() {}

private:
    friend class SceneTree;
    void set_tree(SceneTree* tree);

    std::string name_;
    Node* parent_ = nullptr;
    SceneTree* tree_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::shared_ptr<char> alive_;
};

enum class Anchor { Begin, Center, End };
enum class MouseFilter { Stop, Pass, Ignore };
enum class FocusMode { None, Click };

// Size flags along one axis inside a container: Fill stretches to the cell;
// otherwise the child keeps its minimum size and sits at Begin, Center or End.
// Expand asks for a share of the container's spare room.
struct SizeFlags {
    bool fill = true;
    bool expand = false;
    Anchor align = Anchor::Begin;  // when not filling
    float stretch_ratio = 1.0f;
};

enum class Preset {
    TopLeft, TopRight, BottomLeft, BottomRight, CenterTop, CenterBottom, Center,
    TopWide, BottomWide, LeftWide, RightWide, VCenterWide, HCenterWide, FullRect,
};

class Control : public Node {
public:
    explicit Control(std::string name = {});
    const char* kind() const override { return "control"; }
    Control* as_control() override { return this; }

    // Layout inside a plain parent: each edge sits at parent size × anchor + offset.
    float anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
    float offset_left = 0, offset_top = 0, offset_right = 0, offset_bottom = 0;
    void set_anchors(float left, float top, float right, float bottom);
    void set_offsets(float left, float top, float right, float bottom);
    // Anchors for the preset and offsets that keep `margin` from the anchored edges;
    // the size of non-stretching axes comes from the minimum size.
    void set_anchors_preset(Preset preset, float margin = 0);
    // Fixed rectangle in the parent's space (anchored top-left).
    void set_rect(Rect2 rect);
    void set_rect(float x, float y, float w, float h) { set_rect(Rect2{x, y, w, h}); }
    // Moves or resizes by shifting the offsets, keeping the anchors (what
    // position and size tweens use). A container's layout overrides both.
    void move_to(Vec2 pos);
    void resize_to(Vec2 size);

    // Minimum size: the larger of custom_minimum_size and what the content needs.
    Vec2 custom_minimum_size;
    Vec2 minimum_size() const;
    virtual Vec2 content_minimum_size() const { return {}; }

    SizeFlags h_flags;
    SizeFlags v_flags;

    // The rectangle from the last layout, in the parent's space (position is Node::position).
    Vec2 size() const { return size_; }
    Rect2 rect() const { return {position, size_}; }
    // Axis-aligned bounds of the transformed rectangle in viewport coordinates.
    Rect2 global_rect() const;
    // Places the control; containers call this for their children.
    void place(Rect2 rect);
    // Fits a child into a cell by its size flags.
    static void fit_child(Control& child, Rect2 cell);

    // Sets the pivot to the centre on every resize.
    bool pivot_at_center = false;

    // A panel drawn after this control and over it (a card over the deck
    // under it): while that panel is opaque and untinted, the part of this
    // control's own drawing (a box, or its picture through an effect) that
    // its middle hides is not drawn.
    const Panel* covered_by = nullptr;

    MouseFilter mouse_filter = MouseFilter::Stop;
    FocusMode focus_mode = FocusMode::None;
    bool has_focus() const;
    void grab_focus();
    void release_focus();
    bool is_hovered() const;
    bool disabled = false;
    // While set, presses on this control and everything under it are dropped,
    // and so are keys while the focus lies inside it (a modal that opened by
    // itself lets the first moments pass before it takes an answer).
    bool holds_input = false;
    bool is_holding_input() const;
    // What a dump reports as the control's text ("" when it has none).
    virtual std::string text_for_dump() const { return {}; }

    Signal<> resized;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;

    // Input entry points; return true when the event was used. `local` is set.
    virtual bool on_pointer(const PointerEvent& /*e*/) { return false; }
    virtual bool on_wheel(const WheelEvent& /*e*/) { return false; }
    virtual bool on_key(const KeyEvent& /*e*/) { return false; }
    virtual bool on_text(std::string_view /*utf8*/) { return false; }
    // The input method's composition in progress (empty when it ends); cursor in characters.
    virtual bool on_text_editing(std::string_view /*utf8*/, int /*cursor*/) { return false; }
    // An ancestor may take over a pointer gesture its descendant started
    // (a scroll area taking a drag from a button inside it).
    virtual bool intercepts_pointer(const PointerEvent& /*e*/) { return false; }
    virtual void on_hover_changed(bool /*hovered*/) {}
    virtual void on_focus_changed(bool /*focused*/) {}
    // Lays out this control's children; containers override.
    virtual void layout_children();
    // Hit test in local coordinates.
    virtual bool has_point(Vec2 local) const { return local.x >= 0 && local.y >= 0 && local.x < size_.x && local.y < size_.y; }

protected:
    void queue_layout();

private:
    Vec2 size_;
};

}  // namespace veldar
