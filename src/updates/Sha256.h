#pragma once
// One SHA-256 in progress. The library behind it is the build's: OpenSSL on
// the desktop (FileDigestOpenSSL.cpp), Nettle in the browser
// (FileDigestNettle.cpp); FileDigest.cpp reads files and spells digests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace veldar {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False once the library failed; the digest is then lost.
    bool update(const void* data, std::size_t size);
    std::optional<std::array<std::uint8_t, 32>> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veldar
