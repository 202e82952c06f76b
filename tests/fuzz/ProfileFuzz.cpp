// The profile reader: any bytes in the profile file load without a crash,
// and what the store then writes reads back as the same profile.
#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "profile/SaveManager.h"
#include "content/StoredJson.h"

using namespace veldar;

namespace {

// The caps on a write, at and past each: the input's bytes choose how many
// ids of what length (around MAX_LIST_IDS and MAX_ID_BYTES) and where a file
// limit falls among the unknown keys, all made of the input's own characters
// so that escaping and broken UTF-8 count; the fitted profile must write
// within that limit and read back whole. (A limit of megabytes would cost
// the same check seconds.)
void check_caps(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    const std::string chars(reinterpret_cast<const char*>(data + 4), size - 4);
    auto filled = [&](std::size_t length, std::size_t seed) {
        std::string out(length, 'x');
        if (!chars.empty())
            for (std::size_t i = 0; i < length; ++i) out[i] = chars[(seed + i) % chars.size()];
        return out;
    };
    ProfileData d;
    const std::size_t count = SaveManager::MAX_LIST_IDS - 2 + data[1] % 5;
    const std::size_t length = SaveManager::MAX_ID_BYTES - 2 + data[2] % 5;
    for (std::size_t i = 0; i < count; ++i) {
        d.unlocked_trophies.push_back(filled(length, i) + std::to_string(i));
        d.discovered_characters.push_back(filled(i % (length + 1), i * 7));
    }
    d.last_manager_first = filled(SaveManager::MAX_NAME_BYTES - 1 + data[3] % 3, 3);
    fit_profile_to_caps(d);
    if (d.unlocked_trophies.size() > SaveManager::MAX_LIST_IDS) std::abort();
    for (const auto& id : d.unlocked_trophies)
        if (id.size() > SaveManager::MAX_ID_BYTES) std::abort();
    const auto dump = [](const ProfileData& p) {
        return profile_to_json(p).dump(1, '\t', ' ', nlohmann::json::error_handler_t::replace) + "\n";
    };
    const std::size_t limit = dump(d).size() + data[1] * 97u % 24000u;
    const std::size_t key_bytes = 2048 - 4 + data[3] % 9;
    for (int k = 0; k < 9; ++k) d.other_keys["k" + std::to_string(k)] = filled(key_bytes, static_cast<std::size_t>(k));
    fit_profile_to_caps(d, limit);
    const std::string written = dump(d);
    if (written.size() > limit || written.size() > SaveManager::MAX_FILE_BYTES) std::abort();
    const auto back = stored::parse_object(written);
    if (!back || profile_from_json(*back).unlocked_trophies.size() != d.unlocked_trophies.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto dir = fuzz::scratch_dir("profile");
    fuzz::QuietStderr quiet;
    if (size > 0 && data[0] % 16 == 1) {
        check_caps(data, size);
        return 0;
    }
    // One input in eight goes through the file, as the game reads it; the
    // rest straight through the parser the load uses, which is most of it.
    ProfileData data_read;
    if (size > 0 && data[0] % 8 == 0) {
        const auto file = dir / SaveManager::SAVE_FILE_NAME;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        SaveManager store(dir);
        store.load_save();
        data_read = store.data();
    } else if (const auto object = stored::parse_object(fuzz::as_text(data, size))) {
        data_read = profile_from_json(*object);
    }

    // The text a write would store, made without touching the disk (a write
    // syncs to disk, which would slow the run a thousandfold).
    const std::string written = profile_to_json(data_read).dump(1, '\t', ' ', nlohmann::json::error_handler_t::replace);
    const auto again = stored::parse_object(written);
    if (!again) std::abort();
    const std::string rewritten = profile_to_json(profile_from_json(*again)).dump(1, '\t', ' ',
                                                                                  nlohmann::json::error_handler_t::replace);
    if (rewritten != written) std::abort();
    return 0;
}
