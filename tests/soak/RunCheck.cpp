// veldar-run-check DIR: would the next start continue the run in DIR, and do
// the run and the profile agree on the answers counted? Reads only: the run
// file is checked as the game checks it, against the packaged content. Prints
// "run none" or "run ok phase P answers N ahead D" (D: answers the profile
// counted past the run's copy of it, the one answer a kill can leave in
// flight) and exits 0, or says what is wrong and exits 1.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/CardDatabase.h"
#include "foundation/ResourceSource.h"
#include "profile/RunStore.h"
#include "profile/SaveManager.h"
#include "rules/RecordingSoundCues.h"
#include "rules/StateJson.h"

namespace {

std::optional<std::string> read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using nlohmann::json;
    if (argc != 2) {
        std::cerr << "usage: veldar-run-check DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    const auto run_text = read_text(dir / veldar::RunStore::RUN_FILE_NAME);
    if (!run_text) {
        std::cout << "run none\n";
        return 0;
    }
    const json run = json::parse(*run_text, nullptr, false);
    if (run.is_discarded()) {
        std::cout << "bad: the run does not parse (" << run_text->size() << " bytes)\n";
        return 1;
    }
    std::vector<veldar::ContentError> errors;
    const auto db = veldar::CardDatabase::load(veldar::DirectorySource(veldar::default_assets_dir()), errors);
    if (!db) {
        std::cout << "bad: the content does not load\n";
        return 1;
    }
    veldar::SaveManager scratch;
    veldar::RecordingSoundCues sound;
    veldar::Random random(1);
    veldar::GameManager rules(*db, scratch, sound, random);
    std::string why;
    veldar::Phase phase = veldar::Phase::no_career;
    if (veldar::check_run(rules, run, why, &phase) != veldar::RunRead::ok) {
        std::cout << "bad: the run would be refused: " << why << "\n";
        return 1;
    }
    if (phase != veldar::Phase::chapter_splash && phase != veldar::Phase::card && phase != veldar::Phase::season_report) {
        std::cout << "bad: the run holds no season in progress\n";
        return 1;
    }
    const auto profile_text = read_text(dir / veldar::SaveManager::SAVE_FILE_NAME);
    const json profile = profile_text ? json::parse(*profile_text, nullptr, false) : json();
    if (!profile.is_object()) {
        std::cout << "bad: a run without a whole profile beside it\n";
        return 1;
    }
    const long long counted = profile.value("total_cards_played", -1LL);
    const long long in_run = run["state"]["profile"].value("total_cards_played", -1LL);
    const long long ahead = counted - in_run;
    if (ahead < 0 || ahead > 1) {
        std::cout << "bad: the profile counts " << counted << " answers, the run " << in_run << "\n";
        return 1;
    }
    std::cout << "run ok phase " << veldar::phase_name(phase) << " answers "
              << run["state"]["career_cards_played"].get<int>() << " ahead " << ahead << "\n";
    return 0;
}
