// The manifest's trust check, fed whatever a server or a man in the middle
// could send. The first byte picks how the rest is read:
//   even: a signature file, a NUL, then the manifest: nothing is trusted
//         that the test key did not sign;
//   odd:  a manifest, signed here with the test key, and the version code
//         last accepted (the second byte): the expiry and age checks run on
//         any text, and a signed manifest with one byte changed is refused.
#include <cctype>
#include <cstdlib>

#include "FuzzSupport.h"
#include "updates/ManifestSigning.h"
#include "updates/ManifestTrust.h"

using namespace veldar;

namespace {

constexpr std::int64_t NOW = 1767052800;  // 2025-12-30T00:00:00Z

const Ed25519PublicKey& test_key() {
    static const Ed25519PublicKey key = [] {
        std::string error;
        return ota::public_key_of(VELDAR_TEST_UPDATE_KEY, error).value();
    }();
    return key;
}

void check_verdict(const ManifestVerdict& v) {
    if (v.trusted == v.reason.empty()) return;
    std::abort();  // a verdict says why exactly when it refuses
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input = fuzz::as_text(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        const auto split = input.find('\0');
        const std::string_view signature = input.substr(0, split);
        const std::string_view manifest = split == std::string_view::npos ? "" : input.substr(split + 1);
        const ManifestVerdict v = judge_manifest(manifest, signature, test_key(), NOW, std::nullopt);
        check_verdict(v);
        if (v.trusted && !verify_manifest_signature(manifest, signature, test_key())) std::abort();
        // One spelling per signature: what parses is the canonical text, blanks aside.
        if (const auto sig = parse_signature_file(signature)) {
            std::string_view trimmed = signature;
            while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
            while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
            if (trimmed != std::string_view(signature_file_text(*sig)).substr(0, 88)) std::abort();
        }
        return 0;
    }
    const std::optional<int> accepted = data[1] == 0 ? std::nullopt : std::optional<int>(data[1] - 1);
    const std::string_view manifest = input.substr(1);
    std::string error;
    const auto signature = ota::sign_manifest(manifest, VELDAR_TEST_UPDATE_KEY, error);
    if (!signature) std::abort();
    const ManifestVerdict v = judge_manifest(manifest, *signature, test_key(), NOW, accepted);
    check_verdict(v);
    if (v.trusted) {
        const auto at = parse_utc_time(v.expires);
        if (!at || *at <= NOW || (accepted && v.version_code < *accepted)) std::abort();
        if (parse_utc_time(format_utc_time(*at)) != at) std::abort();
    }
    if (v.reason == SIGNATURE_REFUSED) std::abort();  // the studio's own signature holds
    if (!manifest.empty()) {
        std::string changed(manifest);
        changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x01);
        if (judge_manifest(changed, *signature, test_key(), NOW, accepted).reason != SIGNATURE_REFUSED) std::abort();
    }
    return 0;
}
