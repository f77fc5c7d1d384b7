#include "foundation/crypto/MBlowfishStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/crypto/OracleSupport.h"
#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using test::BytesFromHex;
using test::CodeOf;
using test::Contents;
using test::HexFromBytes;

// The published vectors hold each half as a big-endian word; the stream
// reads its halves little-endian, so the bytes of every word are reversed.
std::string SwapHalves(std::string bytes)
{
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        std::reverse(bytes.begin() + long(i), bytes.begin() + long(i) + 4);
    return bytes;
}

// Encrypts plain with a 56-byte key, writing it in chunks of the given size.
std::string Encrypt(const std::string& key, const std::string& plain, size_t chunk = 0)
{
    MMemoryStream out;
    MBlowfishStream stream(out);
    stream.SetKeyFromBytes(key.data());
    chunk = chunk ? chunk : std::max<size_t>(plain.size(), 1);
    for (size_t at = 0; at < plain.size(); at += chunk)
        stream.Write(plain.data() + at, int32_t(std::min(chunk, plain.size() - at)));
    stream.Finish();
    return Contents(out);
}

// Decrypts everything, reading it in chunks of the given size.
std::string Decrypt(const std::string& key, const std::string& cipher, int32_t chunk = 64)
{
    MMemoryStream in(cipher.data(), int32_t(cipher.size()));
    MBlowfishStream stream(in);
    stream.SetKeyFromBytes(key.data());
    std::string plain;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    for (int32_t n; (n = stream.Read(buffer.data(), chunk)) > 0;)
        plain.append(buffer.data(), size_t(n));
    return plain;
}

std::string Pattern(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(char(i * 37 + 11));
    return bytes;
}

const std::string sampleKey = std::string("sample key") + std::string(46, '\0');

TEST(MBlowfishStream, MatchesTheReferenceVectors)
{
    const auto cases = test::RunOracle("blowfish_cases.py");
    int32_t vectors = 0;
    for (const auto& c : cases) {
        if (c[0] != "ecb")
            continue;
        ++vectors;
        // Seven copies of an 8-byte key, used cyclically, are the 8-byte key used cyclically.
        std::string key;
        for (int i = 0; i < 7; ++i)
            key += BytesFromHex(c[1]);
        const std::string plain = SwapHalves(BytesFromHex(c[2]));
        const std::string cipher = SwapHalves(BytesFromHex(c[3]));
        // With a zero chain, one whole block is the plain block cipher.
        EXPECT_EQ(HexFromBytes(Encrypt(key, plain)), HexFromBytes(cipher))
            << "key " << c[1] << " plain " << c[2];
        EXPECT_EQ(HexFromBytes(Decrypt(key, cipher)), HexFromBytes(plain))
            << "key " << c[1] << " plain " << c[2];
    }
    EXPECT_EQ(vectors, 34);
}

TEST(MBlowfishStream, ChainsLikeTheOracle)
{
    int32_t messages = 0;
    for (const auto& c : test::RunOracle("blowfish_cases.py")) {
        if (c[0] != "cbc")
            continue;
        ++messages;
        const std::string key = BytesFromHex(c[1]), plain = BytesFromHex(c[2]);
        EXPECT_EQ(HexFromBytes(Encrypt(key, plain)), c[3]) << "plain " << c[2];
        EXPECT_EQ(HexFromBytes(Decrypt(key, BytesFromHex(c[3]), 5)), c[2]) << "plain " << c[2];
    }
    EXPECT_GT(messages, 0);
}

TEST(MBlowfishStream, MessagesKeepTheirLengthAndRoundTrip)
{
    struct Case {
        const char* what;
        size_t length;
        size_t writeChunk; // 0: one write
        int32_t readChunk;
        size_t encrypted; // bytes in whole blocks
    };
    const Case cases[] = {
        {"two whole blocks", 16, 0, 64, 16}, {"a block and a 5-byte tail", 13, 0, 64, 8},
        {"only a short block", 3, 0, 64, 0}, {"chunks of 1", 100, 1, 3, 96},
        {"chunks of 7", 100, 7, 8, 96},      {"chunks of 9", 100, 9, 100, 96},
        {"read byte by byte", 21, 0, 1, 16}, {"nothing", 0, 0, 8, 0},
    };
    for (const Case& c : cases) {
        const std::string plain = Pattern(c.length);
        const std::string cipher = Encrypt(sampleKey, plain, c.writeChunk);
        ASSERT_EQ(cipher.size(), c.length) << c.what;
        EXPECT_EQ(cipher, Encrypt(sampleKey, plain)) << c.what << ": chunked output differs from one write";
        if (c.encrypted > 0) {
            EXPECT_NE(cipher.substr(0, c.encrypted), plain.substr(0, c.encrypted)) << c.what;
        }
        // The tail is stored XORed with the last whole plain block (zeros when there is none).
        for (size_t i = c.encrypted; i < c.length; ++i) {
            const char mask = c.encrypted ? plain[c.encrypted - 8 + (i - c.encrypted)] : 0;
            EXPECT_EQ(cipher[i], char(plain[i] ^ mask)) << c.what << ": tail byte " << i;
        }
        EXPECT_EQ(Decrypt(sampleKey, cipher, c.readChunk), plain) << c.what;
    }
}

TEST(MBlowfishStream, KeyServices)
{
    // A text key is its first 56 characters as bytes, a shorter one padded with zero bytes.
    const std::string longText = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    const std::pair<std::string, std::string> textKeys[] = {
        {"Ab9z", std::string("Ab9z") + std::string(52, '\0')},
        {longText, longText.substr(0, 56)},
    };
    const std::string plain = Pattern(40);
    for (const auto& [text, key] : textKeys) {
        MMemoryStream textOut, bytesOut;
        MBlowfishStream fromText(textOut), fromBytes(bytesOut);
        fromText.SetKeyAsText(MString::FromUTF8(text), 0);
        fromBytes.SetKeyFromBytes(key.data());
        fromText.Write(plain.data(), int32_t(plain.size()));
        fromBytes.Write(plain.data(), int32_t(plain.size()));
        EXPECT_EQ(Contents(textOut), Contents(bytesOut)) << text;
        MMemoryStream retrieved;
        fromText.RetrieveKey(retrieved, 0);
        EXPECT_EQ(Contents(retrieved), key) << text;
    }

    // Generated keys differ from each other and survive RetrieveKey and SetKey.
    MMemoryStream sink, first, second;
    MBlowfishStream generator(sink);
    generator.GenerateKeys(0);
    generator.RetrieveKey(first, 0);
    generator.GenerateKeys(0);
    generator.RetrieveKey(second, 0);
    ASSERT_EQ(Contents(first).size(), 56u);
    EXPECT_NE(Contents(first), Contents(second));
    second.Rewind();
    MMemoryStream out;
    MBlowfishStream restored(out);
    restored.SetKey(second, 0);
    restored.Write(plain.data(), 40);
    EXPECT_EQ(Contents(out), Encrypt(Contents(second), plain)) << "the key read back enciphers alike";

    // A key stream that ends early is an error, not a partial key.
    MMemoryStream shortKey("12345", 5);
    EXPECT_EQ(CodeOf([&] { restored.SetKey(shortKey, 0); }), MErrorStream);
    // The key length is fixed.
    std::string message;
    EXPECT_EQ(CodeOf([&] { restored.SetKeyLength(128); }, &message), MErrorNotImplemented);
    EXPECT_EQ(message, "Service \"set crypto key length\" is not implemented.");
}

} // namespace
