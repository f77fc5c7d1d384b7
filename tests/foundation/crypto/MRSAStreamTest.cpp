/*
 * Tests the RSA stream: how the key length sets the block sizes, key generation, round trips
 * through encryption and decryption, and refusal to encrypt without a key. A python checker
 * receives a text request of "key" and "block" lines and answers "ok" or the fault it found.
 * Verdict joins the checker's output fields with spaces. Keys move in and out through RetrieveKey
 * and SetKey on memory streams, with PublicKey or PrivateKey choosing which key.
 */
#include "foundation/crypto/MRSAStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/crypto/OracleSupport.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::CodeOf;
using test::Contents;
using test::HexFromBytes;

std::string RetrievedKey(MRSAStream& stream, int32_t which)
{
    MMemoryStream key;
    stream.RetrieveKey(key, which);
    return Contents(key);
}

// The key checker's answer: "ok" or the fault it found.
std::string Verdict(const std::string& request)
{
    std::string text;
    for (const auto& line : test::RunOracle("rsa_key_check.py", request))
        for (const auto& field : line)
            text += (text.empty() ? "" : " ") + field;
    return text;
}

TEST(MRSAStream, KeyLengthSetsTheBlockSizes)
{
    struct Case {
        int32_t bits;
        int32_t keyBytes;
    };
    // Lengths round up to a whole key size: 1000 bits gives 128 bytes and 65 bits gives 16.
    for (const Case& c : {Case {1000, 128}, Case {1024, 128}, Case {2048, 256}, Case {65, 16}}) {
        MMemoryStream inner;
        MRSAStream stream(inner);
        stream.SetKeyLength(c.bits);
        EXPECT_EQ(stream.GetKeySize(), c.keyBytes) << c.bits << " bits";
        // The public key holds the modulus and then the exponent, each key-size bytes long.
        EXPECT_EQ(RetrievedKey(stream, MRSAStream::PublicKey).size(), size_t(2 * c.keyBytes))
            << c.bits << " bits";
    }
    MMemoryStream inner;
    MRSAStream stream(inner);
    EXPECT_EQ(stream.GetKeySize(), 256) << "a new stream has a 2048-bit key length";
    std::string message;
    EXPECT_EQ(CodeOf([&] { stream.SetKeyAsText(MString::FromUTF8("key"), 0); }, &message),
              MErrorNotImplemented);
    EXPECT_EQ(message, "Service \"set crypto-stream key in text form\" is not implemented.");
}

// A generated key pair is a real RSA key (python factors the modulus from it
// and checks e*d = 1 mod phi), and 100 bytes go through it as two blocks.
TEST(MRSAStream, GeneratedKeysEncryptAndDecrypt)
{
    // Faulty arithmetic would search for primes forever.
    test::Watchdog watchdog("RSA key generation", std::chrono::seconds(300));
    for (int32_t bits : {512, 1024}) {
        const int32_t size = bits / 8;
        MMemoryStream unused;
        MRSAStream generator(unused);
        generator.SetKeyLength(bits);
        generator.GenerateKeys(0);
        const std::string publicKey = RetrievedKey(generator, MRSAStream::PublicKey);
        const std::string privateKey = RetrievedKey(generator, MRSAStream::PrivateKey);
        ASSERT_EQ(publicKey.size(), size_t(2 * size));
        // The exponent starts right after the modulus and is stored little-endian, so 65537
        // appears as 01 00 01 00.
        EXPECT_EQ(publicKey.substr(size, 8), std::string("\x01\x00\x01\x00\0\0\0\0", 8)) << "e = 65537";

        std::string plain;
        for (int i = 0; i < 100; ++i)
            plain.push_back(char(i * 7 + 1));
        MMemoryStream cipher, publicSource(publicKey.data(), int32_t(publicKey.size()));
        MRSAStream encryptor(cipher);
        encryptor.SetKeyLength(bits);
        encryptor.SetKey(publicSource, MRSAStream::PublicKey);
        encryptor.Write(plain.data(), int32_t(plain.size()));
        encryptor.Finish();
        // Plain blocks are half the key size. At 512 bits, 100 bytes fill ceil(100 / 32) = 4
        // blocks and 256 cipher bytes; at 1024 bits they fill 2 blocks.
        const int32_t blocks = (100 + size / 2 - 1) / (size / 2);
        ASSERT_EQ(cipher.GetSize(), int64_t(blocks) * size) << bits << " bits";

        std::string request = "key " + std::to_string(size) + " " + HexFromBytes(publicKey) + " "
            + HexFromBytes(privateKey) + "\n";
        // Zeros pad the plain text to whole plain blocks, as Finish does before encrypting.
        const std::string padded = plain + std::string(size_t(blocks * size / 2) - plain.size(), '\0');
        const std::string cipherBytes = Contents(cipher);
        // Each block line pairs one plain half-block with its full-size cipher block.
        for (int32_t b = 0; b < blocks; ++b)
            request += "block " + HexFromBytes(padded.substr(size_t(b * size / 2), size_t(size / 2))) + " "
                + HexFromBytes(cipherBytes.substr(size_t(b * size), size_t(size))) + "\n";
        EXPECT_EQ(Verdict(request), "ok") << bits << " bits";

        cipher.Rewind();
        MMemoryStream privateSource(privateKey.data(), int32_t(privateKey.size()));
        MRSAStream decryptor(cipher);
        decryptor.SetKeyLength(bits);
        decryptor.SetKey(privateSource, MRSAStream::PrivateKey);
        char buffer[512] = {};
        // One read of 512 bytes takes everything, since at most 4 * 32 = 128 plain bytes come
        // back.
        const int32_t n = decryptor.Read(buffer, sizeof buffer);
        EXPECT_EQ(n, blocks * size / 2) << "whole plain blocks come back, the padding with them";
        EXPECT_EQ(std::string(buffer, size_t(n)), padded) << bits << " bits";
    }
}

TEST(MRSAStream, RandomPublicExponent)
{
    test::Watchdog watchdog("RSA key generation", std::chrono::seconds(300));
    MMemoryStream unused;
    MRSAStream generator(unused);
    generator.SetKeyLength(256);
    // GenerateKeys(1) picks a random public exponent instead of 65537.
    generator.GenerateKeys(1);
    const std::string publicKey = RetrievedKey(generator, MRSAStream::PublicKey);
    const std::string privateKey = RetrievedKey(generator, MRSAStream::PrivateKey);
    EXPECT_EQ(Verdict("key 32 " + HexFromBytes(publicKey) + " " + HexFromBytes(privateKey) + "\n"), "ok");
    // The exponent starts at byte 32, right after the 32-byte modulus.
    EXPECT_NE(publicKey.substr(32, 4), std::string("\x01\x00\x01\x00", 4));
}

TEST(MRSAStream, AStreamWithoutAKeyRefusesToEncrypt)
{
    MMemoryStream out;
    MRSAStream stream(out);
    stream.SetKeyLength(512);
    const std::string block(32, 'x');
    // Without SetKey the modulus is zero, so Write fails with invalid argument.
    EXPECT_EQ(CodeOf([&] { stream.Write(block.data(), 32); }), MErrorInvalidArgument) << "modulus 0";
}

} // namespace
