// Ed25519 of the desktop build, from OpenSSL.

#include <openssl/evp.h>

#include "updates/ManifestSignature.h"

namespace veldar {

// The checks are chained, so a failed allocation or a key that OpenSSL rejects gives false, just
// as a wrong signature does. Ed25519 does its own hashing, so no digest is named and the message
// goes in whole.
bool ed25519_verify(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature) {
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = pkey && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
                    EVP_DigestVerify(ctx, signature.data(), signature.size(),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    // Both free functions accept null, so a failed allocation needs no branch of its own.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

}  // namespace veldar
