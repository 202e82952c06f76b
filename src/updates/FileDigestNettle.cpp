// SHA-256 of the browser build, from Nettle.

#include <nettle/sha2.h>

#include "updates/Sha256.h"

namespace veldar {

struct Sha256::State {
    sha256_ctx ctx;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->ctx); }
// Defaulted here, after State is defined, because deleting the state needs its complete type.
Sha256::~Sha256() = default;

// Nettle's update has no result to report, so this version returns true in every case.
bool Sha256::update(const void* data, std::size_t size) {
    sha256_update(&state_->ctx, size, static_cast<const std::uint8_t*>(data));
    return true;
}

// Nettle also resets the context when it writes the digest, so a second call would give the digest
// of an empty message.
std::optional<std::array<std::uint8_t, 32>> Sha256::finish() {
    static_assert(SHA256_DIGEST_SIZE == 32);
    std::array<std::uint8_t, 32> digest{};
    sha256_digest(&state_->ctx, digest.size(), digest.data());
    return digest;
}

}  // namespace veldar
