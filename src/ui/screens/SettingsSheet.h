#pragma once
// The settings sheet ("AYARLAR"): the two volume sliders and the switches for
// reduced motion, high contrast, large text, fullscreen and the automatic
// update check. Opened from the title's settings button and from the pause
// sheet, over whatever shows; closed by its close button or Escape. It only
// shows the settings it is given and announces every change; storing them and
// putting them into effect are Main's.
//
//   auto& sheet = column.add<SettingsSheet>(context);
//   sheet.settings_changed.connect([&](const Settings& s) { apply_and_store(s); });
//   sheet.open_sheet(store.settings(), /*offers_fullscreen=*/display.is_desktop());
//
// The fullscreen switch is left out where the platform has its own (the
// browser). The sheet runs while the tree is paused.

#include <vector>

#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "profile/Settings.h"
#include "ui/kit/SettingControls.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class SettingsSheet final : public ModalBase {
public:
    static constexpr const char* TITLE = "AYARLAR";

    explicit SettingsSheet(const ScreenContext& context, std::string name = "SettingsSheet");
    const char* kind() const override { return "settings_sheet"; }

    void open_sheet(const Settings& current, bool offers_fullscreen);
    void close_sheet();
    const Settings& shown() const { return settings_; }

    // After every change the player makes, with all the settings.
    Signal<Settings> settings_changed;

protected:
    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    bool on_escape() override;
    Control* default_focus() override { return music_; }

private:
    VolumeSlider& add_volume_row(VBox& col, const char* name, const char* label, Label*& value_label);
    ToggleSwitch& add_switch_row(VBox& col, const char* name, const char* label, const char* note);
    void changed();
    void show_values();

    Settings settings_;
    ColorRect* dimmer_ = nullptr;
    Panel* sheet_ = nullptr;
    VolumeSlider* music_ = nullptr;
    VolumeSlider* effects_ = nullptr;
    Label* music_value_ = nullptr;
    Label* effects_value_ = nullptr;
    ToggleSwitch* reduced_motion_ = nullptr;
    ToggleSwitch* high_contrast_ = nullptr;
    ToggleSwitch* large_text_ = nullptr;
    ToggleSwitch* fullscreen_ = nullptr;
    Control* fullscreen_row_ = nullptr;
    ToggleSwitch* update_check_ = nullptr;
    Button* close_btn_ = nullptr;
    std::vector<Connection> links_;
};

}  // namespace veldar
