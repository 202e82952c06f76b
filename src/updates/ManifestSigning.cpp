/*
 * Makes Ed25519 key files, signs manifest bytes with them and reads public keys back, all through
 * OpenSSL. Signing and public_key_of both start from read_private_key, which turns away other key
 * types, and raw_public_key extracts the 32 bytes wherever a public key is wanted. A failing
 * function returns false or nothing and leaves the reason in the caller's error string, which
 * success does not clear.
 */
#include "updates/ManifestSigning.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "foundation/ResourceSource.h"

namespace veldar::ota {

namespace fs = std::filesystem;

namespace {

// Lets unique_ptr release the key, so the early returns below need no cleanup for it.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

Pkey read_private_key(const fs::path& file, std::string& error) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "cannot read the private key " + file.string();
        return nullptr;
    }
    Pkey key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    // Closed before the key is judged, so neither return below leaves the file open.
    std::fclose(f);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        error = file.string() + " is not an Ed25519 private key (PEM)";
        return nullptr;
    }
    return key;
}

std::optional<Ed25519PublicKey> raw_public_key(EVP_PKEY* key, std::string& error) {
    Ed25519PublicKey out{};
    std::size_t length = out.size();
    // length goes in as the room in the buffer and comes back as the bytes written; both must be
    // 32.
    if (EVP_PKEY_get_raw_public_key(key, out.data(), &length) != 1 || length != out.size()) {
        error = "cannot read the public half of the key";
        return std::nullopt;
    }
    return out;
}

// Creates the file for its owner alone; never opens one that exists.
bool write_new_file(const fs::path& file, const std::string& bytes, mode_t mode, std::string& error) {
    // O_EXCL makes the existence test and the creation one step, so a file that appears just
    // before the call is still not overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = errno == EEXIST ? file.string() + " exists; a key is never overwritten"
                                : "cannot create " + file.string();
        return false;
    }
    // The mode given to open is cut down by the umask, so it is set again exactly: under umask
    // 077, 0644 would have become 0600.
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // write may take only part of the bytes; the loop goes on from done until all are out or a
        // call makes no progress.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // fsync and close stand left of the &&, so they run even after a failed write and the
    // descriptor is closed either way.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        error = "cannot write " + file.string();
        std::error_code ec;
        // O_EXCL succeeded above, so the file removed here is one this call created, not an older
        // key.
        fs::remove(file, ec);
    }
    return ok;
}

}  // namespace

bool generate_key_pair(const fs::path& private_key, const fs::path& public_key, std::string& error) {
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) {
        error = "cannot make an Ed25519 key";
        return false;
    }
    const auto pub = raw_public_key(key.get(), error);
    if (!pub) return false;
    BIO* mem = BIO_new(BIO_s_mem());
    if (!mem || PEM_write_bio_PrivateKey(mem, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        BIO_free(mem);
        error = "cannot encode the private key";
        return false;
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(mem, &data);
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
    const std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(mem);
    std::error_code ec;
    // Checked before the private key is written, so an existing public key stops the run with
    // nothing created. write_new_file still refuses one that appears later.
    if (fs::exists(public_key, ec)) {
        error = public_key.string() + " exists; a key is never overwritten";
        return false;
    }
    if (!write_new_file(private_key, pem, 0600, error)) return false;
    if (!write_new_file(public_key, public_key_hex(*pub) + "\n", 0644, error)) {
        // Takes back the private key, so that half a pair does not stay behind and block the next
        // attempt.
        fs::remove(private_key, ec);
        return false;
    }
    return true;
}

std::optional<std::string> sign_manifest(std::string_view manifest, const fs::path& private_key,
                                         std::string& error) {
    const Pkey key = read_private_key(private_key, error);
    if (!key) return std::nullopt;
    Ed25519Signature sig{};
    std::size_t length = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest and signs the whole message in one call; the result must be
    // exactly 64 bytes.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestSign(ctx, sig.data(), &length, reinterpret_cast<const unsigned char*>(manifest.data()),
                                   manifest.size()) == 1 &&
                    length == sig.size();
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        error = "cannot sign with " + private_key.string();
        return std::nullopt;
    }
    return signature_file_text(sig);
}

std::optional<Ed25519PublicKey> read_public_key_file(const fs::path& file, std::string& error) {
    const auto text = read_whole_file(file);
    if (!text) {
        error = "cannot read the public key " + file.string();
        return std::nullopt;
    }
    // Hexadecimal is tried first; a PEM text fails that parser's length check and goes on to
    // OpenSSL.
    if (auto hex = parse_public_key(*text)) return hex;
    BIO* mem = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
    Pkey key(mem ? PEM_read_bio_PUBKEY(mem, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(mem);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        error = file.string() + " is neither 64 hexadecimal digits nor an Ed25519 public key (PEM)";
        return std::nullopt;
    }
    return raw_public_key(key.get(), error);
}

std::optional<Ed25519PublicKey> public_key_of(const fs::path& private_key, std::string& error) {
    const Pkey key = read_private_key(private_key, error);
    if (!key) return std::nullopt;
    return raw_public_key(key.get(), error);
}

}  // namespace veldar::ota
