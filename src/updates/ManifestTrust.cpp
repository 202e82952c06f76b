/*
 * Decides whether an update manifest may be used and records the newest version accepted.
 * judge_manifest checks signature, JSON, expiry and version code in that order and returns at the
 * first failure with its reason. Its clock and last accepted code come from the caller;
 * last_accepted_code and remember_accepted read and write that code in a small JSON file. The time
 * functions convert between UTC text and Unix seconds.
 */
#include "updates/ManifestTrust.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "content/StoredJson.h"

namespace veldar {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: 2024-02-29 belongs to year 2023
    // here.
    y -= m <= 2;
    // Division cuts toward zero, so negative years are shifted first: year -1 falls in era -1, not
    // 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // March counts as month 0 and February as 11. The 153 formula gives the days before a month:
    // for April, (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 2000 is a leap year, 1900 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : DAYS[m - 1];
}

// Reads `count` digits at `at`; -1 when any is not a digit.
int digits(std::string_view s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

constexpr std::size_t MAX_RECORD_BYTES = 4096;

}  // namespace

std::optional<std::int64_t> parse_utc_time(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SS
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    // The month is tested before the day because days_in_month uses it as an index. A leap second,
    // written as 60, is refused.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The size test above guarantees a character at index 19, where a fraction or the zone must
    // start.
    std::size_t at = 19;
    if (s[at] == '.') {
        ++at;
        const std::size_t first = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
        if (at == first) return std::nullopt;  // a fraction is cut off, never rounded up
    }
    std::int64_t offset = 0;
    if (at < s.size() && s[at] == 'Z') {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        // digits returns -1 past the end of the text, so a cut-off zone is refused without reading
        // outside it.
        const int oh = digits(s, at + 1, 2), om = digits(s, at + 4, 2);
        if (oh < 0 || oh > 23 || om < 0 || om > 59 || at + 3 >= s.size() || s[at + 3] != ':') return std::nullopt;
        // The offset is subtracted at the end: 12:00:00+03:00 gives 43200 - 10800 = 32400, which
        // is 09:00 UTC.
        offset = (s[at] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
        at += 6;
    } else {
        return std::nullopt;  // a time without its zone is not a UTC time
    }
    if (at != s.size()) return std::nullopt;
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second - offset;
}

std::string format_utc_time(std::int64_t t) {
    std::int64_t days = t / 86400, rest = t % 86400;
    // Times before 1970 leave a negative rest: -1 becomes day -1 with rest 86399, or
    // 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // civil_from_days
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out before dividing by 365. The last term keeps the final day of an era
    // in year 399: (146096 - 100 + 4 - 1) / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back: 0 is March, 10 is January. January and February then
    // belong to the next civil year, hence the (m <= 2) below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    char out[48];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return out;
}

ManifestVerdict judge_manifest(std::string_view body, std::optional<std::string_view> signature_file,
                               const Ed25519PublicKey& key, std::int64_t unix_now, std::optional<int> last_accepted) {
    ManifestVerdict v;
    // Not a byte of the body is read before its signature holds.
    if (!signature_file || !verify_manifest_signature(body, *signature_file, key)) {
        v.reason = SIGNATURE_REFUSED;
        return v;
    }
    const auto manifest = stored::parse_object(body);
    if (!manifest) {
        v.reason = "Sürüm bilgisi okunamadı.";
        return v;
    }
    const std::string expires = stored::text(*manifest, "expires", "");
    const auto expires_at = parse_utc_time(expires);
    if (!expires_at) {
        v.reason = "Sürüm bilgisinin geçerlilik tarihi okunamadı.";
        return v;
    }
    // The expiry second itself is already too late.
    if (unix_now >= *expires_at) {
        v.reason = "Sürüm bilgisinin süresi dolmuş (" + expires + ").";
        return v;
    }
    const int code = stored::whole_int(*manifest, "version_code", 1);
    // An equal code passes, so the same manifest can be accepted again: after 12, 12 is fine and
    // 11 is refused.
    if (last_accepted && code < *last_accepted) {
        v.reason = "Sürüm bilgisi daha önce alınandan eski (" + std::to_string(code) + " < " +
                   std::to_string(*last_accepted) + ").";
        return v;
    }
    v.trusted = true;
    v.version_code = code;
    v.expires = expires;
    return v;
}

// An unreadable file, text that is no JSON object and a record without the code all give nothing;
// the caller cannot tell them apart.
std::optional<int> last_accepted_code(const std::filesystem::path& file) {
    const auto read = stored::read_regular_file(file, MAX_RECORD_BYTES);
    if (read.status != stored::FileRead::ok) return std::nullopt;
    const auto record = stored::parse_object(read.text);
    if (!record || !record->contains("version_code")) return std::nullopt;
    return stored::whole_int(*record, "version_code", 0);
}

bool remember_accepted(const std::filesystem::path& file, const ManifestVerdict& verdict) {
    if (!verdict.trusted) return false;
    const auto last = last_accepted_code(file);
    // An equal or older code leaves the file alone and counts as success, so this function does
    // not lower the recorded code.
    if (last && verdict.version_code <= *last) return true;
    std::error_code ec;
    // The error is not looked at here; without the directory, opening the temporary file fails and
    // returns false below.
    std::filesystem::create_directories(file.parent_path(), ec);
    const nlohmann::json record = {{"expires", verdict.expires}, {"version_code", verdict.version_code}};
    // Written beside and renamed over, so a record is never half there.
    auto temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream, so the text is handed over before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << record.dump(1, '\t');
        if (!out) return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (!ec) return true;
    // The rename failed, so the old record still stands and only the temporary file is cleared
    // away.
    std::filesystem::remove(temp, ec);
    return false;
}

}  // namespace veldar
