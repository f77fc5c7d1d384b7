/*
 * Exercises the buffering crypto-stream base through XorCipher, a minimal subclass whose 8-byte
 * block transform XORs every byte with 0xA5, so its output can be predicted. The tests check that
 * whole blocks leave as soon as they fill, that Finish zero-pads the last block, that reading
 * returns the padding, that data flow before SetBlockSizes fails, and that the key services the
 * subclass lacks throw not-implemented with the service's phrase in the message.
 */
#include "foundation/crypto/MCryptoStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using test::CodeOf;
using test::Contents;

// A visible block transformation: every byte XOR 0xA5, no key services.
class XorCipher : public MCryptoStream {
public:
    explicit XorCipher(MStream& inner) : MCryptoStream(inner) {}

protected:
    void EncryptBlock(const uint8_t* plain, uint8_t* cipher) override { Flip(plain, cipher); }
    void DecryptBlock(const uint8_t* cipher, uint8_t* plain) override { Flip(cipher, plain); }

private:
    static void Flip(const uint8_t* from, uint8_t* to)
    {
        // XOR with a constant undoes itself, so one routine serves both directions.
        for (int i = 0; i < 8; ++i)
            to[i] = from[i] ^ 0xA5;
    }
};

TEST(MBufferingStream, IdentityProcessorPadsTheFinalBlock)
{
    MMemoryStream out;
    XorCipher stream(out);
    stream.SetBlockSizes(8, 8);
    stream.Write("0123456789", 10);
    // Of the 10 bytes, one 8-byte block is written at once and 2 stay buffered until Finish.
    EXPECT_EQ(out.GetSize(), 8) << "a whole block goes out as soon as it is full";
    stream.Finish();
    // Finish pads the 2 held bytes with 6 zeros, giving 16 bytes in all.
    const std::string expected = std::string("0123456789") + std::string(6, '\0');
    std::string flipped;
    for (char c : expected)
        flipped.push_back(char(c ^ 0xA5));
    EXPECT_EQ(Contents(out), flipped);

    out.Rewind();
    XorCipher reader(out);
    reader.SetBlockSizes(8, 8);
    char buffer[32] = {};
    EXPECT_EQ(reader.Read(buffer, 3), 3);
    // 3 of the 16 bytes are already read, so a request for 32 returns the remaining 13.
    EXPECT_EQ(reader.Read(buffer + 3, 32), 13) << "the padding comes back with the data";
    EXPECT_EQ(std::string(buffer, 16), expected);
    EXPECT_EQ(reader.Read(buffer, 8), 0);
}

TEST(MBufferingStream, DataFlowNeedsBlockSizes)
{
    MMemoryStream inner;
    XorCipher stream(inner);
    char byte = 0;
    const std::function<void()> flows[] = {
        [&] { stream.Write(&byte, 1); },
        [&] { stream.Read(&byte, 1); },
    };
    for (const auto& flow : flows) {
        std::string message;
        // Neither Write nor Read may run before SetBlockSizes.
        EXPECT_EQ(CodeOf(flow, &message), MErrorNotInitialized);
        EXPECT_EQ(message, "Buffering stream has not been initialized.");
    }
}

TEST(MCryptoStream, KeyServicesACipherLacksThrowCode1)
{
    MMemoryStream inner;
    XorCipher stream(inner);
    struct Case {
        const char* phrase;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"set crypto key length", [&] { stream.SetKeyLength(64); }},
        {"generate crypto-stream keys", [&] { stream.GenerateKeys(0); }},
        {"retrieve crypto-stream key", [&] { stream.RetrieveKey(inner, 0); }},
        {"set crypto-stream key", [&] { stream.SetKey(inner, 0); }},
        {"set crypto-stream key in text form", [&] { stream.SetKeyAsText(MString::FromUTF8("k"), 0); }},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(CodeOf(c.call, &message), MErrorNotImplemented) << c.phrase;
        EXPECT_EQ(message, std::string("Service \"") + c.phrase + "\" is not implemented.");
    }
}

} // namespace
