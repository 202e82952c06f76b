/*
 * Lets a settings file in the data folder name the update server in place of the built-in one. A
 * missing file or key is normal and silent, while an unusable one leaves a warning and the server
 * unchanged. The command line is asked about separately, so the caller can decide which source
 * wins.
 */
#include "updates/UpdateServerSetting.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace veldar {

namespace {

// Scheme, a host, and optionally a port and a path; no query, fragment,
// credentials, blanks or control characters.
bool is_https_address(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    const auto bad = [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '?' || c == '#' || c == '@' || c == '\\'; };
    if (std::any_of(url.begin(), url.end(), bad)) return false;
    const std::string rest = url.substr(scheme.size());
    const std::string host = rest.substr(0, rest.find_first_of(":/"));
    return !host.empty();
}

}  // namespace

std::optional<std::string> read_update_server_setting(const std::filesystem::path& data_dir, std::string& warning) {
    const auto file = data_dir / SETTINGS_FILE_NAME;
    std::error_code ec;
    if (data_dir.empty() || !std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        warning = file.string() + ": cannot be read; using the built-in update server";
        return std::nullopt;
    }
    // With exceptions off, malformed text yields a discarded value, which is tested next.
    const auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        warning = file.string() + ": not a JSON object; using the built-in update server";
        return std::nullopt;
    }
    const auto it = parsed.find("update_server");
    if (it == parsed.end()) return std::nullopt;
    if (!it->is_string() || !is_https_address(it->get<std::string>())) {
        warning = file.string() + ": update_server must be an https:// address; using the built-in update server";
        return std::nullopt;
    }
    return it->get<std::string>();
}

void apply_update_server_setting(UpdateOverrides& overrides, const std::filesystem::path& data_dir,
                                 std::string& warning) {
    // Replaces whatever address the overrides hold, including one from the command line.
    if (auto configured = read_update_server_setting(data_dir, warning)) overrides.server_url = std::move(*configured);
}

// Must see the arguments before take_update_overrides removes the option. An option without a
// following value does not count.
bool names_update_server(const std::vector<std::string>& args) {
    const auto flag = std::find(args.begin(), args.end(), "--update-server");
    return flag != args.end() && flag + 1 != args.end();
}

}  // namespace veldar
