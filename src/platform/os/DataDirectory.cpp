/*
 * Works out the per-user data path and makes that directory on disk. Where the environment
 * variables decide, user_data_dir touches no disk; prepare_data_dir does the creating and turns an
 * empty path into an error text.
 */
#include "platform/os/DataDirectory.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace veldar {

std::filesystem::path user_data_dir() {
// The browser build follows the same variables: its page points XDG_DATA_HOME
// at the persistent store.
#if defined(__linux__) || defined(__EMSCRIPTEN__)
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / DATA_DIR_NAME;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / DATA_DIR_NAME;
    return {};
#else
    char* pref = SDL_GetPrefPath("", DATA_DIR_NAME);
    if (!pref) return {};
    std::filesystem::path dir(pref);
    // SDL allocated this string and the caller frees it; dir already holds its own copy.
    SDL_free(pref);
    return dir;
#endif
}

bool prepare_data_dir(const std::filesystem::path& dir, std::string& error) {
    if (dir.empty()) {
        error = "no per-user data directory (HOME is not set); use --data-dir";
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    if (const auto parent = dir.parent_path(); !parent.empty()) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            error = "cannot create " + parent.string() + ": " + ec.message();
            return false;
        }
    }
    // Unlike create_directories, mkdir takes the mode as it creates. EEXIST passes because the
    // directory may have appeared since the check above, or a plain file may hold the name; the
    // next check tells them apart.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        error = dir.string() + " is not a directory";
        return false;
    }
    return true;
}

}  // namespace veldar
