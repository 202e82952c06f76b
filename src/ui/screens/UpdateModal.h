#pragma once
// The update dialog: presents an offer of the update service (kind,
// versions, size, release notes), runs a patch download with its progress
// bar, reports success or failure, and then either reloads the main screen
// with the new patch or says that the browser has been opened for a newer
// application. Main builds it once as the topmost layer and calls
// show_update on every `update_available`.
//
//   auto& dialog = column.add<UpdateModal>(context, updates);
//   auto c = updates.update_available.connect([&](const PendingUpdate& u) { dialog.show_update(u); });
//
// It listens to the service's download events from construction on, and
// calls only format_bytes, get_display_version, start_update and
// apply_and_reload. While it shows, its dimmer takes every pointer press.
//
//   state          later button         action button                       action leads to
//   prompt         unless forced        ŞİMDİ GÜNCELLE / YENİ APK'YI İNDİR  downloading
//   downloading    hidden               İNDİRİLİYOR..., disabled            nothing
//   done_pck       hidden               UYGULA & YENİDEN BAŞLAT, gold       the reload
//   done_apk       hidden               TAMAM                               closed
//   error          unless forced        TEKRAR DENE                         downloading

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Containers.h"
#include "platform/Widgets.h"
#include "updates/PendingUpdate.h"
#include "updates/UpdateManager.h"
#include "ui/screens/ModalParts.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class UpdateModal final : public ModalBase {
public:
    static constexpr float MIN_FILL = 0.03f;
    // Shown when the service, asked to start, had no offer left to act on
    // (a later check emptied it): the player is told to check again.
    static constexpr const char* STALE_OFFER = "Bu güncelleme artık geçerli değil. Sürümü yeniden kontrol et.";

    UpdateModal(const ScreenContext& context, UpdateManager& updates);

    void show_update(const PendingUpdate& info);
    // Closes unless hidden or downloading.
    void hide_modal();

    // What the dialog shows: the offer, the download under way, a content
    // pack applied, a new program ready to install, or a failure.
    enum class Mode : std::uint8_t { prompt, downloading, done_pck, done_apk, error };
    Mode mode() const { return mode_; }
    const PendingUpdate& current_info() const { return current_info_; }
    // Where the fill's right edge stands, 0..1 of the track.
    float fill_fraction() const { return fill_fraction_; }

    // "%43  •  1.40 MB / 3.25 MB", or "512 B indirildi..." when the total is unknown.
    static std::string progress_text(std::int64_t received, std::int64_t total, double ratio);

private:
    void build();
    void on_action_pressed();
    void on_download_progress(std::int64_t received, std::int64_t total, double ratio);
    void on_download_complete(const std::string& kind, const std::string& version);
    void on_download_failed(const std::string& reason);
    void set_fill(float fraction);
    void show_status(const std::string& text, Color color);
    void enter_error(const std::string& reason);
    // Grows the sheet about its centre, up to most of the window, while its
    // rows or the notes need more room than the default band (large text,
    // long notes); the notes scroll only past that.
    void fit_sheet();

    void step(double dt) override;
    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    bool on_escape() override;
    // The action button, the way on the dialog offers first.
    Control* default_focus() override { return action_; }

    UpdateManager& updates_;
    PendingUpdate current_info_;
    Mode mode_ = Mode::prompt;
    float fill_fraction_ = MIN_FILL;

    PressableDimmer* dimmer_ = nullptr;
    Panel* sheet_ = nullptr;
    float sheet_growth_ = 0;
    // The growth the last frame asked for: a new one is taken when the next
    // frame asks for it again, so a label measured before its width is known
    // does not flash the sheet tall for a frame.
    float asked_growth_ = 0;
    VBox* column_ = nullptr;
    Panel* notes_panel_ = nullptr;
    Control* notes_pad_ = nullptr;
    Label* badge_ = nullptr;
    Label* title_ = nullptr;
    Label* comparison_ = nullptr;
    Label* notes_ = nullptr;
    ScrollArea* notes_scroll_ = nullptr;
    VBox* progress_ = nullptr;
    Panel* fill_ = nullptr;
    Label* progress_text_ = nullptr;
    Label* status_ = nullptr;
    Button* later_ = nullptr;
    Button* action_ = nullptr;
    std::vector<Connection> links_;
};

}  // namespace veldar
