// Main: the scene, built once, and the portrait layout. Layers back to front:
// the stadium, the effect layer, then the shaking root with the portrait
// column, which holds the rails, the play screen, the title, the career
// screens, the toast, the modals, the banners and the update dialog.

#include <algorithm>
#include <cmath>

#include "ui/Main.h"
#include "ui/kit/CinematicOverlay.h"
#include "ui/kit/ParticleFX.h"
#include "ui/kit/PlayColumnLayout.h"
#include "ui/screens/ChapterSplash.h"
#include "ui/screens/ClubOfferScreen.h"
#include "ui/screens/CodexModal.h"
#include "ui/screens/DiscardRunModal.h"
#include "ui/screens/GameOverModal.h"
#include "ui/screens/ManagerSetupScreen.h"
#include "ui/screens/PauseSheet.h"
#include "ui/screens/PlayScreen.h"
#include "ui/screens/SeasonSummaryModal.h"
#include "ui/screens/SettingsSheet.h"
#include "ui/screens/TitleScreen.h"
#include "ui/screens/UpdateModal.h"
#include "ui/widgets/ScreenShake.h"
#include "ui/widgets/ToastBanner.h"

namespace veldar {

using Layout = PlayColumnLayout;

// The window is 9:16, at 90% of the usable height but no taller than 896, and centred with the
// area's own origin added. An area of 1920x1040 at 0,0 gives 936, cut to 896, so the width is 504
// and the corner lands at 708,72. At 1366x728 the height is floor(655.2) = 655, the width rounds
// from 368.4 to 368, and the corner is 499,36.
IntRect Main::portrait_window_for(const IntRect& usable) {
    const int h = static_cast<int>(std::min(896.0, std::floor(usable.h * 0.9)));
    const int w = static_cast<int>(std::lround(h * 9.0 / 16.0));
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

// Changes nothing when there is no display, when it is not a desktop, or when the usable area is
// empty. The window leaves fullscreen before it is sized and placed, so both act on an ordinary
// window.
void Main::enforce_portrait_desktop_window() {
    Display* display = services_.display;
    if (!display || !display->is_desktop()) return;
    const IntRect area = display->usable_area();
    if (area.w <= 0 || area.h <= 0) return;
    const IntRect r = portrait_window_for(area);
    display->set_windowed();
    display->set_window_size(r.w, r.h);
    display->set_window_position(r.x, r.y);
}

// The column is anchored on the viewport's middle, so this is its centre at any column width.
float Main::stage_center_x() const { return tree_.viewport_size().x * 0.5f; }

void Main::update_portrait_layout() {
    const Vec2 vp = tree_.viewport_size();
    // The effect layer hangs from the root, not from the column, so it is told of the viewport's
    // size separately.
    fx_->sync_viewport_center(vp);
    const float w = Layout::column_width(vp.x);
    // Both side anchors sit at the middle, so the offsets alone set the width: a column of 500
    // runs from -250 to 250 around the centre. Top and bottom anchors of 0 and 1 keep it at full
    // height.
    portrait_shell_->set_anchors(0.5f, 0, 0.5f, 1);
    portrait_shell_->set_offsets(-w / 2, 0, w / 2, 0);
    const bool rails = Layout::shows_side_rails(vp.x);
    for (ColorRect* rail : rails_) rail->visible = rails;
    play_->place_bands(w, vp.y);
}

// Siblings are added back to front, so moving a line here changes what covers what. The members
// filled in are plain pointers that the layout, the key handling and the frame step use without a
// null check, so this has to run before any of them.
void Main::build_scene() {
    background_ = &root_->add<ImageRect>("StadiumBackground");
    background_->set_path(BACKGROUND_PICTURE);
    background_->stretch = StretchMode::Cover;
    background_->set_anchors_preset(Preset::FullRect);
    background_->mouse_filter = MouseFilter::Ignore;
    // The effect is attached only once it has loaded. Otherwise the plain picture stays, and step
    // skips the mood values because it tests the background's effect first.
    if (auto effect = ShaderEffect::load("stadium_atmosphere"); effect && effect->is_loaded())
        background_->effect = std::move(effect);

    fx_ = &root_->add<ParticleFX>("ParticleFX", tree_.viewport_size());

    shake_ = &root_->add<ScreenShake>();
    portrait_shell_ = &shake_->add<Control>("PortraitShell");
    portrait_shell_->mouse_filter = MouseFilter::Ignore;
    Control& shell = *portrait_shell_;

    for (int i = 0; i < 2; ++i) {
        auto& rail = shell.add<ColorRect>(i == 0 ? "RailLeft" : "RailRight", COL_GOLD_BRIGHT.with_alpha(0.22f));
        // Both side anchors equal i, so rail 0 clings to the column's left edge and rail 1 to its
        // right. The offsets put each two-unit strip just outside the column, -2 to 0 and 0 to 2,
        // where it takes no room from the play screen.
        rail.set_anchors(static_cast<float>(i), 0, static_cast<float>(i), 1);
        rail.set_offsets(i == 0 ? -2.0f : 0.0f, 0, i == 0 ? 0.0f : 2.0f, 0);
        rail.mouse_filter = MouseFilter::Ignore;
        rails_[static_cast<std::size_t>(i)] = &rail;
    }

    play_ = &shell.add<PlayScreen>(context_, widget_sounds_);
    // The starting state comes from the audio service; after that, on_audio_toggle passes on each
    // change.
    play_->set_sound_on(services_.audio.is_sfx_enabled());
    title_ = &shell.add<TitleScreen>(context_);
    title_->set_version_text(version_caption("Güncellemeleri Kontrol Et"));
    setup_screen_ = &shell.add<ManagerSetupScreen>(context_);
    offer_screen_ = &shell.add<ClubOfferScreen>(context_);
    toast_ = &shell.add<ToastBanner>();
    splash_ = &shell.add<ChapterSplash>(context_);
    report_modal_ = &shell.add<SeasonSummaryModal>(context_);
    game_over_modal_ = &shell.add<GameOverModal>(context_);
    pause_ = &shell.add<PauseSheet>(context_);
    codex_modal_ = &shell.add<CodexModal>(context_);
    // The pause sheet opens the codex over the frozen game.
    codex_modal_->runs_while_paused = true;
    settings_ = &shell.add<SettingsSheet>(context_);
    discard_run_modal_ = &shell.add<DiscardRunModal>(context_);
    // A callback rather than a copy made now, so each call reads the career log as it stands then.
    // It captures this, so it must not be called once Main is gone.
    codex_modal_->set_diary_source([this] { return services_.rules.career_story_log().to_vector(); });
    // Lies over the modals added before it, but ignores the pointer, so they still take clicks
    // while a banner plays.
    overlay_ = &shell.add<CinematicOverlay>("CinematicOverlay");
    overlay_->set_anchors_preset(Preset::FullRect);
    update_modal_ = &shell.add<UpdateModal>(context_, services_.updates);
    // A late answer to the update check may open the dialog over a pause.
    update_modal_->runs_while_paused = true;
}

std::string Main::version_caption(const std::string& tail) const {
    return services_.updates.get_display_version() + "  •  " + tail;
}

}  // namespace veldar
