// SHA-256 of the desktop build, from OpenSSL.

#include <openssl/evp.h>

#include "updates/Sha256.h"

namespace veldar {

// Members are initialised in order of declaration, so ctx must stay above ok, which uses it. A
// failed allocation or init leaves ok false.
struct Sha256::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

// A failure sticks: after one, OpenSSL is not called again and finish returns nothing.
bool Sha256::update(const void* data, std::size_t size) {
    state_->ok = state_->ok && EVP_DigestUpdate(state_->ctx, data, size) == 1;
    return state_->ok;
}

// EVP_DigestFinal_ex closes the digest, so one object serves one message.
std::optional<std::array<std::uint8_t, 32>> Sha256::finish() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (!state_->ok || EVP_DigestFinal_ex(state_->ctx, digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

}  // namespace veldar
