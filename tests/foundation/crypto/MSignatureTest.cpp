/*
 * Tests the signature helpers: Ed25519 signing against a published known answer, verification that
 * rejects any changed message byte, message length, signature bit, signature length or key, hex
 * parsing and printing, and SHA-256 hex digests of the standard's examples. FromHex parses a
 * fixed-size byte array and records a test failure when the text does not parse.
 */
#include "foundation/crypto/MSignature.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

template <size_t N>
std::array<uint8_t, N> FromHex(const char* hex)
{
    std::array<uint8_t, N> bytes {};
    EXPECT_TRUE(MSignature::ParseHex(hex, bytes.data(), N)) << hex;
    return bytes;
}

} // namespace

// The first test vector of the Ed25519 definition (an empty message).
TEST(MSignature, KnownAnswer)
{
    const char* seed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
    const char* publicHex = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
    // The 64-byte secret key is the 32-byte seed followed by the 32-byte public key.
    const auto secretKey = FromHex<64>((std::string(seed) + publicHex).c_str());
    const auto publicKey = FromHex<32>(publicHex);
    const auto expected
        = FromHex<64>("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33b"
                      "acc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    const MSignature::Signature signature = MSignature::Sign("", 0, secretKey);
    EXPECT_EQ(signature, expected);
    EXPECT_TRUE(MSignature::Verify("", 0, signature.data(), signature.size(), publicKey));
}

TEST(MSignature, OnlyTheSignedBytesWithTheRightKeyVerify)
{
    MSignature::PublicKey publicKey, otherPublic;
    MSignature::SecretKey secretKey, otherSecret;
    MSignature::GenerateKeyPair(publicKey, secretKey);
    MSignature::GenerateKeyPair(otherPublic, otherSecret);
    const std::string message(100000, 'm');
    const MSignature::Signature signature = MSignature::Sign(message.data(), message.size(), secretKey);
    std::string changed = message;
    // One flipped bit in the message must break verification.
    changed[54321] ^= 0x40;
    MSignature::Signature flipped = signature;
    flipped[10] ^= 1;
    EXPECT_TRUE(MSignature::Verify(message.data(), message.size(), signature.data(), 64, publicKey));
    EXPECT_FALSE(MSignature::Verify(changed.data(), changed.size(), signature.data(), 64, publicKey));
    // Leaving off the last message byte must fail as well.
    EXPECT_FALSE(MSignature::Verify(message.data(), message.size() - 1, signature.data(), 64, publicKey));
    EXPECT_FALSE(MSignature::Verify(message.data(), message.size(), flipped.data(), 64, publicKey));
    EXPECT_FALSE(MSignature::Verify(message.data(), message.size(), signature.data(), 64, otherPublic));
    // A signature length of 63 is refused even though the bytes are genuine.
    EXPECT_FALSE(MSignature::Verify(message.data(), message.size(), signature.data(), 63, publicKey));
}

TEST(MSignature, HexText)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // ParseHex needs exactly two hex digits per byte: five or eight digits, a non-hex letter, a
    // space or empty text all fail, while upper case is accepted.
    const Case cases[] = {
        {"00ff7A", true},  {"00ff7", false},   {"00ff7a00", false},
        {"00fg7a", false}, {"00 ff7a", false}, {"", false},
    };
    for (const Case& c : cases) {
        uint8_t bytes[3] = {};
        EXPECT_EQ(MSignature::ParseHex(c.text, bytes, 3), c.valid) << c.text;
        if (c.valid) {
            // ToHex always writes lower case, so "7A" comes back as "7a".
            EXPECT_EQ(MSignature::ToHex(bytes, 3).ToUTF8(), "00ff7a");
        }
    }
}

// The digests of the standard's examples, as the build's file(SHA256) writes them into an index.
TEST(MSignature, Sha256Hex)
{
    struct Case {
        std::string bytes;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The million-byte case feeds one long buffer, well beyond a single 64-byte block.
    for (const Case& c : cases)
        EXPECT_EQ(MSignature::Sha256Hex(c.bytes.data(), c.bytes.size()).ToUTF8(), c.digest)
            << c.bytes.size() << " bytes";
}
