// Ed25519 of the browser build, from Nettle's hogweed (on mini-gmp).

#include <nettle/eddsa.h>

#include "updates/ManifestSignature.h"

namespace veldar {

bool ed25519_verify(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature) {
    static_assert(ED25519_KEY_SIZE == 32 && ED25519_SIGNATURE_SIZE == 64);
    return ed25519_sha512_verify(key.data(), message.size(), reinterpret_cast<const std::uint8_t*>(message.data()),
                                 signature.data()) == 1;
}

}  // namespace veldar
