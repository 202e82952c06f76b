#pragma once
// The season report: the sheet over the play screen when a season has been
// finished without dismissal. It shows the verdict, the final figures and
// the coach's new reputation, and offers the two ways on. Built once,
// hidden; the controller shows it with the rules' report and turns its two
// events into a renewal or the club offers.
//
//   auto& report = column.add<SeasonSummaryModal>(context);
//   report.continue_club_requested.connect([&] { rules.continue_at_current_club(); });
//   report.seek_new_club_requested.connect([&] { open_club_offers(SEASON_REASON); });
//   report.show_report(season_report);
//
// A button plays its sound, the sheet fades out over 0.2 s, the modal hides
// and then the event is raised. Presses after the first one of a showing
// are ignored, so each showing raises at most one event. The report opens by
// itself, so it takes no press for its first 0.6 s (a key meant for the last
// card must not skip it unseen). Keys: arrows move the focus between the two
// buttons (the stay button has it at opening, else the leave button), Enter
// presses the focused one; Escape does nothing, since the report waits for an
// answer.

#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "platform/Containers.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "rules/RulesRecords.h"
#include "ui/screens/ScreenBase.h"

namespace veldar {

class ReputationStars;

class SeasonSummaryModal final : public ModalBase {
public:
    static constexpr const char* LAUREL_ICON = "assets/icons/laurel-crown.svg";
    static constexpr double CLOSE_TIME = 0.2;

    enum class Verdict { Double, TargetMet, TargetMissed };
    // The first case that holds: champion with the cup, target met, otherwise missed.
    static Verdict verdict_of(const SeasonReport& report);

    explicit SeasonSummaryModal(const ScreenContext& context, std::string name = "SeasonSummaryModal");
    const char* kind() const override { return "season_summary_modal"; }

    void show_report(const SeasonReport& report);

    Signal<> continue_club_requested;
    Signal<> seek_new_club_requested;

protected:
    void entrance(Tween& tw) override;
    void exit(Tween& tw) override;
    // The report waits for one of its two answers: Escape does not close it.
    bool on_escape() override { return true; }
    Control* default_focus() override;

private:
    void build();
    void add_row(const std::string& label, const std::string& value);

    ColorRect* dimmer_ = nullptr;
    Control* sheet_holder_ = nullptr;
    Panel* sheet_ = nullptr;
    Label* header_ = nullptr;
    Label* club_line_ = nullptr;
    Panel* verdict_panel_ = nullptr;
    Label* verdict_line_ = nullptr;
    VBox* rows_ = nullptr;
    Label* reputation_line_ = nullptr;
    ReputationStars* reputation_stars_ = nullptr;  // high contrast: the stars beside the line
    Button* stay_btn_ = nullptr;
    Button* leave_btn_ = nullptr;
    std::vector<Connection> subs_;
};

}  // namespace veldar
