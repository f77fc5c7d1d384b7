/*
 * Thin wrappers over libsodium: Ed25519 key pairs, detached signing and verifying, SHA-256
 * digests, and conversion between bytes and hexadecimal text. The key generation, signing,
 * verifying and hashing functions first call EnsureLibrary, which initialises the library once per
 * process and throws on every call if that failed.
 */
#include "foundation/crypto/MSignature.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <sodium.h>

#include <string>

namespace MSignature {

namespace {

void EnsureLibrary()
{
    // sodium_init may be called from several threads and more than once.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw MException(TranslateText("The signature library could not be initialised."));
}

} // namespace

void GenerateKeyPair(PublicKey& publicKey, SecretKey& secretKey)
{
    EnsureLibrary();
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}

Signature Sign(const void* data, size_t size, const SecretKey& secretKey)
{
    EnsureLibrary();
    Signature signature {};
    crypto_sign_detached(signature.data(), nullptr, static_cast<const unsigned char*>(data), size,
                         secretKey.data());
    return signature;
}

bool Verify(const void* data, size_t size, const void* signature, size_t signatureSize,
            const PublicKey& publicKey)
{
    EnsureLibrary();
    // The size is checked first, so a short signature buffer is never read as 64 bytes.
    return signatureSize == SignatureSize
        && crypto_sign_verify_detached(static_cast<const unsigned char*>(signature),
                                       static_cast<const unsigned char*>(data), size, publicKey.data())
        == 0;
}

MString Sha256Hex(const void* data, size_t size)
{
    EnsureLibrary();
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, static_cast<const unsigned char*>(data), size);
    return ToHex(digest, sizeof digest);
}

bool ParseHex(const MString& text, uint8_t* bytes, size_t size)
{
    const std::string digits = text.ToUTF8();
    size_t written = 0;
    const char* end = nullptr;
    // There must be exactly two digits per byte, and the parse must stop at the text's end: 32
    // bytes need 64 digits with nothing after them.
    return digits.size() == 2 * size
        && sodium_hex2bin(bytes, size, digits.data(), digits.size(), nullptr, &written, &end) == 0
        && written == size && end == digits.data() + digits.size();
}

MString ToHex(const uint8_t* bytes, size_t size)
{
    // One extra character holds the terminator that sodium_bin2hex writes, and pop_back removes
    // it: 32 bytes give 64 digits.
    std::string digits(2 * size + 1, '\0');
    sodium_bin2hex(digits.data(), digits.size(), bytes, size);
    digits.pop_back();
    return MString::FromUTF8(digits);
}

} // namespace MSignature
