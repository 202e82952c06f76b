#pragma once
// The question "KARİYERE BAŞLA" asks while a saved career waits on the
// title: throw it away and start anew ("SİL VE BAŞLA"), or keep it
// ("VAZGEÇ", Escape, or a press beside the sheet).
//
//   modal.ask("T.D. Kaan Yücel • TOROS DEMİRSPOR • SEZON 2");
//   modal.confirmed.connect([&] { runs.discard_run(); open_setup(); });
//
// Each answer closes the modal first, then fires its signal, once.

#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Widgets.h"
#include "ui/screens/ModalParts.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class DiscardRunModal final : public ModalBase {
public:
    static constexpr const char* QUESTION = "Kayıtlı kariyer silinsin mi?";
    static constexpr const char* CONFIRM = "SİL VE BAŞLA";
    static constexpr const char* CANCEL = "VAZGEÇ";

    explicit DiscardRunModal(const ScreenContext& context);

    // `run_line` names the career that would be lost.
    void ask(const std::string& run_line);

    Signal<> confirmed;
    Signal<> cancelled;

    Button* confirm_button() const { return confirm_; }
    Button* cancel_button() const { return cancel_; }

private:
    void answer(bool discard);
    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    bool on_escape() override;

    PressableDimmer* dimmer_ = nullptr;
    Panel* sheet_ = nullptr;
    Label* run_line_ = nullptr;
    Button* confirm_ = nullptr;
    Button* cancel_ = nullptr;
    std::vector<Connection> links_;
};

}  // namespace veldar
