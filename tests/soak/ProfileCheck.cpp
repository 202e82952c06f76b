// veldar-profile-check DIR: is the profile in DIR whole? Strictly parsed, an
// object holding every key of the game with the type it writes. Prints
// "cards N reigns N temp 0|1 backups N" and exits 0, or says what is wrong
// and exits 1. The soak runs it after every kill.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "profile/SaveManager.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::cerr << "usage: veldar-profile-check DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    const fs::path file = dir / veldar::SaveManager::SAVE_FILE_NAME;
    int backups = 0;
    bool temp = false;  // any writer's temporary file
    std::error_code ec;
    const std::string temp_prefix = std::string(veldar::SaveManager::SAVE_FILE_NAME) + ".tmp";
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".unreadable-") != std::string::npos) ++backups;
        if (name.rfind(temp_prefix, 0) == 0) temp = true;
    }
    if (!fs::exists(file, ec)) {
        std::cout << "cards 0 reigns 0 temp " << temp << " backups " << backups << " (no profile yet)\n";
        return 0;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        std::cout << "bad: the profile does not parse (" << text.str().size() << " bytes)\n";
        return 1;
    }
    const auto expected = veldar::profile_to_json(veldar::ProfileData{});
    for (const auto& [key, value] : expected.items()) {
        if (!j.contains(key)) {
            std::cout << "bad: key \"" << key << "\" is missing\n";
            return 1;
        }
        if (j[key].type() != value.type() && !(j[key].is_number_integer() && value.is_number_integer())) {
            std::cout << "bad: key \"" << key << "\" has the wrong type\n";
            return 1;
        }
    }
    std::cout << "cards " << j["total_cards_played"].get<long long>() << " reigns " << j["reign_count"].get<long long>()
              << " temp " << temp << " backups " << backups << "\n";
    return 0;
}
