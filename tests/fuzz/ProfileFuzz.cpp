// The profile reader: any bytes in the profile file load without a crash,
// and what the store then writes reads back as the same profile.
#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "profile/SaveManager.h"
#include "content/StoredJson.h"

using namespace veldar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto dir = fuzz::scratch_dir("profile");
    fuzz::QuietStderr quiet;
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
