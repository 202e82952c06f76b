#pragma once
// The two controls of the settings sheet, in the kit's colours: a volume
// slider (a whole number 0..100) and an on/off switch. Both take the focus
// (the kit's ring shows it) and answer the pointer and the keys.
//
//   auto& music = row.add<VolumeSlider>("MusicVolumeSlider");
//   music.set_value(80);
//   Connection c = music.value_changed.connect([&](int v) { settings.music_volume = v; });
//   auto& motion = row.add<ToggleSwitch>("ReducedMotionSwitch");
//   Connection d = motion.toggled.connect([&](bool on) { ... });
//
// Slider: a press on the track jumps to that point and a drag follows the
// pointer; Left / Right step by KEY_STEP, Home / End go to the ends. Switch:
// a press (released inside) or Enter / Space / A flips it. Setting a value
// from code does not announce it.

#include "foundation/Signal.h"
#include "platform/Node.h"
#include "platform/Renderer.h"

namespace veldar {

class VolumeSlider : public Control {
public:
    static constexpr int MAX = 100;
    static constexpr int KEY_STEP = 5;
    static constexpr float KNOB = 26;
    static constexpr float TRACK_H = 10;

    explicit VolumeSlider(std::string name = {});
    const char* kind() const override { return "slider"; }

    int value() const { return value_; }
    void set_value(int value);
    Signal<int> value_changed;

    std::string text_for_dump() const override { return std::to_string(value_); }
    void draw(Renderer& r) override;
    bool on_pointer(const PointerEvent& e) override;
    bool on_key(const KeyEvent& e) override;

private:
    void change_to(int value);
    int value_at(float local_x) const;
    int value_ = MAX;
    bool dragging_ = false;
};

class ToggleSwitch : public Control {
public:
    static constexpr Vec2 SIZE{76, 40};

    explicit ToggleSwitch(std::string name = {});
    const char* kind() const override { return "switch"; }

    bool is_on() const { return on_; }
    void set_on(bool on);
    Signal<bool> toggled;

    std::string text_for_dump() const override { return on_ ? "on" : "off"; }
    void draw(Renderer& r) override;
    bool on_pointer(const PointerEvent& e) override;
    bool on_key(const KeyEvent& e) override;

private:
    void flip();
    bool on_ = false;
    bool pressing_ = false;
};

}  // namespace veldar
