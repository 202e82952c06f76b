#pragma once
// The pause sheet: over the dimmed, frozen play screen, the four ways on from
// a pause. It only shows and says what the player chose; freezing the game
// (the tree's pause) and ducking the music are Main's.
//
//   auto& pause = column.add<PauseSheet>(context);
//   pause.resume_requested.connect([&] { end_pause(); });     // after its exit
//   pause.settings_requested.connect([&] { settings.open_sheet(...); });
//   pause.open_sheet();
//
// "DEVAM ET" and Escape (or B, or Start again) close the sheet and then ask to
// resume; "AYARLAR" and "KUPA & SONLAR DEFTERİ" open their sheet over this one,
// which stays open beneath; "ANA MENÜ" closes it and then asks for the title.
// The sheet runs while the tree is paused, its buttons' feedback included.

#include <array>
#include <vector>

#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class PauseSheet final : public ModalBase {
public:
    static constexpr const char* TITLE = "MOLA";
    static constexpr const char* SUBTITLE = "Maç bekler, tribün bekler. Hazır olunca devam.";

    explicit PauseSheet(const ScreenContext& context, std::string name = "PauseSheet");
    const char* kind() const override { return "pause_sheet"; }

    void open_sheet();
    // Closes the sheet and, after its exit, raises resume_requested.
    void resume();

    Signal<> resume_requested;
    Signal<> settings_requested;
    Signal<> codex_requested;
    Signal<> main_menu_requested;

protected:
    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    bool on_escape() override;
    void on_screen_key(KeyAction action, Key key) override;
    Control* default_focus() override { return buttons_[0]; }

private:
    ColorRect* dimmer_ = nullptr;
    Panel* sheet_ = nullptr;
    std::array<Button*, 4> buttons_{};
    std::vector<Connection> links_;
};

}  // namespace veldar
