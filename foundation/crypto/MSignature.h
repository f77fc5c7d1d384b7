#pragma once

#include "foundation/text/MString.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Ed25519 detached signatures: the maker signs the files it publishes with
// its secret key, and a program that carries the public key checks them.
namespace MSignature {

constexpr size_t PublicKeySize = 32;
constexpr size_t SecretKeySize = 64;
constexpr size_t SignatureSize = 64;

using PublicKey = std::array<uint8_t, PublicKeySize>;
using SecretKey = std::array<uint8_t, SecretKeySize>;
using Signature = std::array<uint8_t, SignatureSize>;

void GenerateKeyPair(PublicKey& publicKey, SecretKey& secretKey);
Signature Sign(const void* data, size_t size, const SecretKey& secretKey);
// True only for a signature of exactly these bytes made with the key's secret
// half; a signature of any other size is false.
bool Verify(const void* data, size_t size, const void* signature, size_t signatureSize,
            const PublicKey& publicKey);

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits: the
// digest by which a signed index names the file it offers.
MString Sha256Hex(const void* data, size_t size);

// Hexadecimal digits (either case) into exactly size bytes; false for any
// other text, which leaves the bytes unspecified.
bool ParseHex(const MString& text, uint8_t* bytes, size_t size);
// Lower-case hexadecimal digits.
MString ToHex(const uint8_t* bytes, size_t size);

} // namespace MSignature
