#pragma once
// Manifests as the studio publishes them, for the update tests: given an
// expiry when they name none, and signed with the development test key.

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "TlsTestServer.h"
#include "updates/ManifestSignature.h"
#include "updates/ManifestSigning.h"

#ifndef VELDAR_TEST_UPDATE_KEY
#error "VELDAR_TEST_UPDATE_KEY names the test signing key (tests/unit/updates/CMakeLists.txt)"
#endif

namespace veldar::test {

inline const std::filesystem::path& test_signing_key() {
    static const std::filesystem::path key = VELDAR_TEST_UPDATE_KEY;
    return key;
}

inline const Ed25519PublicKey& test_public_key() {
    static const Ed25519PublicKey key = [] {
        std::string error;
        const auto k = ota::public_key_of(test_signing_key(), error);
        if (!k) throw std::runtime_error(error);
        return *k;
    }();
    return key;
}

// version.json.sig for these bytes.
inline std::string signature_of(std::string_view body, const std::filesystem::path& key = test_signing_key()) {
    std::string error;
    const auto sig = ota::sign_manifest(body, key, error);
    if (!sig) throw std::runtime_error(error);
    return *sig;
}

// A JSON object's text with `"expires": expires` first, unless it has one;
// anything else as it is. The rest of the text is kept byte for byte.
inline std::string with_expiry(const std::string& body, const std::string& expires) {
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object() || parsed.contains("expires")) return body;
    const auto open = body.find('{');
    const auto rest = body.find_first_not_of(" \t\r\n", open + 1);
    const bool empty = rest != std::string::npos && body[rest] == '}';
    return body.substr(0, open + 1) + "\"expires\": \"" + expires + "\"" + (empty ? "" : ", ") +
           body.substr(open + 1);
}

// Serves body as /ota/version.json and its signature beside it.
inline void serve_signed_manifest(TlsTestServer& server, const std::string& body, int status = 200) {
    server.route("/ota/version.json", {status, body, "application/json"});
    server.route("/ota/version.json.sig", {200, signature_of(body), "text/plain"});
}

}  // namespace veldar::test
