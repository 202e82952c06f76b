// The pieces of manifest trust that need no server: the expiry's time
// format, the signature file's spelling and the order of the refusals.
#include <gtest/gtest.h>

#include "SignedManifest.h"
#include "updates/ManifestTrust.h"

namespace veldar {
namespace {

TEST(ManifestTrust, ExpiryTimesAreUtcIso8601) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"1970-01-01T00:00:00Z", 0},
        {"2025-12-30T00:00:00Z", 1767052800},
        {"2025-12-30T00:00:00.999Z", 1767052800},  // a fraction never moves it later
        {"2025-12-30T03:00:00+03:00", 1767052800},
        {"2025-12-29T22:30:00-01:30", 1767052800},
        {"2024-02-29T12:00:00Z", 1709208000},
        {"9999-12-31T23:59:59Z", 253402300799},
        {"2025-12-30T00:00:00", std::nullopt},  // no zone: not a UTC time
        {"2025-12-30 00:00:00Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-12-30T24:00:00Z", std::nullopt},
        {"2025-12-30T00:00:60Z", std::nullopt},
        {"2025-12-30T00:00:00.Z", std::nullopt},
        {"2025-12-30T00:00:00+0300", std::nullopt},
        {"2025-12-30T00:00:00Zjunk", std::nullopt},
        {"+2025-12-30T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_utc_time(text), expected) << text;
    for (const std::int64_t t : {std::int64_t{0}, std::int64_t{1767052800}, std::int64_t{951782400},
                                 std::int64_t{253402300799}})
        EXPECT_EQ(parse_utc_time(format_utc_time(t)), t) << format_utc_time(t);
    EXPECT_EQ(format_utc_time(1767052800), "2025-12-30T00:00:00Z");
}

TEST(ManifestTrust, TheSignatureFileIsOneSpellingOfSixtyFourBytes) {
    const std::string body = R"({"expires": "2999-01-01T00:00:00Z"})";
    const std::string sig = test::signature_of(body);
    const auto& key = test::test_public_key();
    EXPECT_EQ(sig.size(), 89u);
    EXPECT_TRUE(verify_manifest_signature(body, sig, key));
    EXPECT_TRUE(verify_manifest_signature(body, "  " + sig.substr(0, 88) + "\r\n", key)) << "blanks around it";
    const auto bytes = parse_signature_file(sig);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(signature_file_text(*bytes), sig);

    std::string extra_bits = sig.substr(0, 88);
    // The last character carries four bits past the last byte; set one, and
    // the bytes decode the same: a second spelling, which is refused.
    extra_bits[85] = static_cast<char>(extra_bits[85] + 1);
    std::string inner_blank = sig.substr(0, 88);
    inner_blank[40] = ' ';
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"empty", ""},
        {"no padding", sig.substr(0, 86)},
        {"one character short", sig.substr(1, 87)},
        {"a character more", "A" + sig},
        {"bits past the last byte", extra_bits},
        {"a blank inside", inner_blank},
        {"url-safe alphabet", std::string(86, '-') + "=="},
        {"raw bytes", std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())},
        {"hex", std::string(128, 'a')},
    };
    for (const auto& [name, text] : refused) EXPECT_FALSE(verify_manifest_signature(body, text, key)) << name;
}

TEST(ManifestTrust, TheSignatureIsJudgedBeforeAnythingTheManifestSays) {
    const auto& key = test::test_public_key();
    const std::int64_t now = 1767052800;
    // Expired and older at once, and not signed: the signature is what is reported.
    const std::string stale = R"({"version_code": 1, "expires": "2000-01-01T00:00:00Z"})";
    EXPECT_EQ(judge_manifest(stale, std::nullopt, key, now, 5).reason, SIGNATURE_REFUSED);
    EXPECT_EQ(judge_manifest(stale, test::signature_of(stale), key, now, 5).reason,
              "Sürüm bilgisinin süresi dolmuş (2000-01-01T00:00:00Z).");
    const std::string fresh = R"({"version_code": 7, "expires": "2026-01-01T00:00:00Z"})";
    const auto v = judge_manifest(fresh, test::signature_of(fresh), key, now, 5);
    EXPECT_TRUE(v.trusted) << v.reason;
    EXPECT_EQ(v.version_code, 7);
    EXPECT_EQ(v.expires, "2026-01-01T00:00:00Z");
    // A key that is not the build's trusts nothing the test key signed.
    Ed25519PublicKey other = key;
    other[0] ^= 1;
    EXPECT_FALSE(judge_manifest(fresh, test::signature_of(fresh), other, now, std::nullopt).trusted);
}

}  // namespace
}  // namespace veldar
