#include "rules/RunKeeper.h"

#include <iostream>

#include "rules/StateJson.h"

namespace veldar {

using nlohmann::json;

std::string RunKeeper::Offer::line() const {
    return manager_name + " • " + club_name + " • SEZON " + std::to_string(season);
}

RunKeeper::RunKeeper(GameManager& rules, SaveManager& profile, RunStore& store, std::string content_version)
    : rules_(rules), profile_(profile), store_(store), content_version_(std::move(content_version)) {
    subscription_ = rules_.run_changed.connect([this] { on_run_changed(); });
}

void RunKeeper::look_for_run() {
    offer_.reset();
    offered_run_.reset();
    std::string problem;
    const auto text = store_.read(problem);
    if (!text) {
        if (!problem.empty()) store_.set_aside(problem);
        return;
    }
    const json run = json::parse(*text, nullptr, false);
    if (run.is_discarded()) {
        store_.set_aside("it is not valid JSON");
        return;
    }
    std::string why;
    Phase phase = Phase::no_career;
    switch (check_run(rules_, run, why, &phase)) {
    case RunRead::newer_format:
        keeping_ = false;
        std::cerr << "RunKeeper: the saved run at " << store_.path().string() << " cannot be read here (" << why
                  << "); it is left as it is, and this game keeps no run of its own.\n";
        return;
    case RunRead::damaged:
        store_.set_aside(why);
        return;
    case RunRead::ok:
        break;
    }
    const json& state = run["state"];
    if (phase != Phase::chapter_splash && phase != Phase::card && phase != Phase::season_report) {
        // Only a running season is ever saved; anything else is no run to go on with.
        store_.set_aside("it holds no season in progress");
        return;
    }
    Offer offer;
    offer.manager_name = "T.D. " + state["manager_first_name"].get<std::string>() + " " +
                         state["manager_last_name"].get<std::string>();
    const json& club = state["current_club"];
    const std::string club_id = club.is_object() ? club.value("id", std::string()) : club.get<std::string>();
    offer.club_name = rules_.database().get_club(club_id).name;
    offer.season = state["season"].get<int>();
    offer.phase = phase;
    offer_ = std::move(offer);
    offered_run_ = run;
}

bool RunKeeper::continue_run() {
    if (!offered_run_) return false;
    const json run = std::move(*offered_run_);
    offered_run_.reset();
    offer_.reset();
    std::string why;
    if (load_run(rules_, profile_, run, why) != RunRead::ok) {
        store_.set_aside(why);
        return false;
    }
    return true;
}

void RunKeeper::discard_run() {
    offer_.reset();
    offered_run_.reset();
    if (keeping_) store_.remove();
}

void RunKeeper::end_career() {
    if (keeping_) store_.remove();
}

void RunKeeper::on_run_changed() {
    if (!keeping_) return;
    // An offer still on the title is the run on disk; a call before the player
    // chose (a development setup driving the rules) must not replace it.
    if (offered_run_) return;
    switch (rules_.phase()) {
    case Phase::chapter_splash:
    case Phase::card:
    case Phase::season_report:
        store_.write(run_to_json(rules_, profile_, content_version_)
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        break;
    case Phase::no_career:
    case Phase::choosing_club:
    case Phase::dismissed:
        // The profile has recorded the end (a dismissal's ending, a new
        // coach's names) before the call ends: the run goes after it.
        store_.remove();
        break;
    }
}

}  // namespace veldar
