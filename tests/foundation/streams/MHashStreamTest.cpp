/*
 * Checks the MD5 and RIPEMD-160 hash streams and their shared block-gathering base. Digest is the
 * common path: Make builds a stream, the message is written in chosen pieces, Finish is called,
 * and the digest is read back as upper-case hexadecimal. The tests compare digests with fixed
 * vectors and with the md5sum, python3 and openssl tools, at sizes around the 64-byte block. They
 * also check that splitting a write never changes the result, and they cover Reset, repeated
 * retrieval and the text helpers. BlockRecorder subclasses the base to see exactly which 64-byte
 * blocks it hands over and what an uninitialised base does.
 */
#include "foundation/streams/MHashStream.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MRIPEMDStream.h"

#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using test::CodeOf;
using test::SampleBytes;

enum class Algorithm { MD5, RIPEMD160 };

std::unique_ptr<MHashStream> Make(Algorithm algorithm)
{
    // Any value other than MD5 gives a RIPEMD-160 stream.
    if (algorithm == Algorithm::MD5)
        return std::make_unique<MMD5Stream>();
    return std::make_unique<MRIPEMDStream>();
}

const char* NameOf(Algorithm algorithm) { return algorithm == Algorithm::MD5 ? "MD5" : "RIPEMD-160"; }

// The digest of the message written in the given pieces.
std::string Digest(Algorithm algorithm, const std::string& message, const std::vector<size_t>& cuts = {})
{
    auto hash = Make(algorithm);
    // Cuts are absolute offsets and must ascend and not pass the message size. Each write covers
    // the bytes from the previous cut to this one, and the tail goes last. For a 12-byte message
    // with cuts {3, 10}, the writes are 3, 7 and 2 bytes. Equal cuts make zero-length writes.
    size_t at = 0;
    for (size_t cut : cuts) {
        hash->Write(message.data() + at, int32_t(cut - at));
        at = cut;
    }
    hash->Write(message.data() + at, int32_t(message.size() - at));
    hash->Finish();
    // Compared directly with upper-case expectations, so the hex text comes out upper case.
    return hash->GetDigestHex().ToUTF8();
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::toupper(c)); });
    return text;
}

// The first word a tool printed, upper-cased: the hexadecimal digest.
std::string ToolDigest(const std::string& command, const std::string& message)
{
    const auto out = test::RunTool(command, message);
    EXPECT_TRUE(out) << command << " failed";
    const std::string text = out.value_or("");
    // Each tool puts the digest first, followed by a space or a newline, so the text is cut at the
    // first of these.
    return Upper(text.substr(0, text.find_first_of(" \n")));
}

// Records the blocks the base hands to ProcessBlock; it never sets up the
// block buffer unless asked to.
class BlockRecorder : public MHashStream {
public:
    // Passing false skips InitBlock, so a test can watch what a base without a block buffer does
    // on Write.
    explicit BlockRecorder(bool initialise)
    {
        if (initialise)
            InitBlock();
    }
    // The digest members are stubs, since only the flow of blocks is watched.
    void WriteDigest(MStream&) override {}
    int32_t GetDigestSize() const override { return 0; }

    std::vector<std::string> blocks;

protected:
    void ProcessBlock(const uint8_t* block) override
    {
        // Each block is copied as BlockSize bytes, which the gathering test shows to be 64.
        blocks.emplace_back(reinterpret_cast<const char*>(block), size_t(BlockSize));
    }
};

} // namespace

TEST(MHashStream, PublishedVectorsAsUpperCaseText)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    const std::string alphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + alphabet + "0123456789";
    std::string digits;
    // Ten copies of ten digits, an 80-byte message that spans two blocks.
    for (int i = 0; i < 8; ++i)
        digits += "1234567890";
    const struct {
        std::string message;
        const char* md5;
        const char* ripemd160;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
        {"a", "0CC175B9C0F1B6A831C399E269772661", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0", "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
        {alphabet, "C3FCD3D76192E4007DFB496CCA67E13B", "F71C27109C692C1B56BBDCEB5B9D2865B3708DBC"},
        {alphanumeric, "D174AB98D277D9F5A5611C2C9F419D9F", "B0E20B6E3116640286ED3A87A5713079B21F5189"},
        {digits, "57EDF4A22BE3C955AC49DA2E2107B67A", "9B752E45573D4B39F4DBD3323CAB82BF63326BFB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Digest(Algorithm::MD5, c.message), c.md5) << '"' << c.message << '"';
        EXPECT_EQ(Digest(Algorithm::RIPEMD160, c.message), c.ripemd160) << '"' << c.message << '"';
    }
}

TEST(MHashStream, DigestsEqualThePeerToolsAtThePaddingBorders)
{
    // 55 bytes still leave room for the padding byte and the 8-byte length in one block (55 + 1 +
    // 8 = 64), and 56 needs a second block. 119 and 120 do the same at two blocks. 64, 65 and 128
    // sit on block edges, and 100003 ends partway into a block.
    for (size_t size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, 100003}) {
        const std::string message = SampleBytes(size, uint32_t(size + 1));
        const std::string md5 = Digest(Algorithm::MD5, message);
        EXPECT_EQ(md5, ToolDigest("md5sum", message)) << size << " bytes";
        // python3's hashlib is a second reference for MD5. It is called by absolute path and reads
        // the message from stdin.
        EXPECT_EQ(md5,
                  ToolDigest("/usr/bin/python3 -c 'import hashlib, sys; "
                             "print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())'",
                             message))
            << size << " bytes";
        EXPECT_EQ(Digest(Algorithm::RIPEMD160, message), ToolDigest("openssl dgst -ripemd160 -r", message))
            << size << " bytes";
    }
}

TEST(MHashStream, PiecesGiveTheDigestOfOneWrite)
{
    // A fixed seed makes the random cuts the same on each run.
    std::mt19937 random(12345);
    for (Algorithm algorithm : {Algorithm::MD5, Algorithm::RIPEMD160}) {
        for (size_t size : {55, 56, 63, 64, 65, 200, 4099}) {
            const std::string message = SampleBytes(size, uint32_t(size));
            const std::string once = Digest(algorithm, message);
            std::vector<size_t> everyByte;
            // Cuts at 1 to size-1 make one write per byte.
            for (size_t i = 1; i < size; ++i)
                everyByte.push_back(i);
            EXPECT_EQ(Digest(algorithm, message, everyByte), once) << NameOf(algorithm) << " byte by byte";
            for (int trial = 0; trial < 20; ++trial) {
                // One to six cuts, each anywhere from 0 to size. After sorting, duplicates or cuts
                // at 0 and size make empty writes, and these must not change the digest.
                std::vector<size_t> cuts(1 + random() % 6);
                for (size_t& cut : cuts)
                    cut = random() % (size + 1);
                std::sort(cuts.begin(), cuts.end());
                EXPECT_EQ(Digest(algorithm, message, cuts), once) << NameOf(algorithm) << ", " << size;
            }
        }
    }
}

TEST(MHashStream, DigestIsHandedOutAgainAndResetStartsANewMessage)
{
    for (Algorithm algorithm : {Algorithm::MD5, Algorithm::RIPEMD160}) {
        auto hash = Make(algorithm);
        // 20 bytes are fewer than a block, so they are still waiting in the base when Reset drops
        // them.
        hash->Write("some bytes that wait", 20); // less than a block
        hash->Reset();
        hash->Write("abc", 3);
        hash->Finish();
        const std::string first = hash->GetDigestHex().ToUTF8();
        EXPECT_EQ(first, Digest(algorithm, "abc")) << NameOf(algorithm) << ": Reset drops what waited";
        EXPECT_EQ(hash->GetDigestHex().ToUTF8(), first) << NameOf(algorithm) << ": asked twice";

        MMemoryStream raw;
        hash->WriteDigest(raw);
        EXPECT_EQ(raw.GetSize(), hash->GetDigestSize());
        // Two hex characters per raw digest byte: 32 for MD5's 16 bytes and 40 for RIPEMD-160's
        // 20.
        EXPECT_EQ(int64_t(first.size()), 2 * raw.GetSize());
    }
    EXPECT_EQ(MMD5Stream().GetDigestSize(), 16);
    EXPECT_EQ(MRIPEMDStream().GetDigestSize(), 20);
}

TEST(MHashStream, HelpersHashBytesAndTheEightBitFormOfText)
{
    EXPECT_EQ(MMD5Hex("abc", 3).ToUTF8(), "900150983CD24FB0D6963F7D28E17F72");
    // A null pointer with length zero hashes as the empty message.
    EXPECT_EQ(MMD5Hex(nullptr, 0).ToUTF8(), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MMD5HexOfText("abc").ToUTF8(), "900150983CD24FB0D6963F7D28E17F72");
    // Accents are stripped and every other character keeps its low byte.
    EXPECT_EQ(MMD5HexOfText(u"Caf\u00e9").ToUTF8(), MMD5Hex("Cafe", 4).ToUTF8());
    // U+4E2D keeps only its low byte 0x2D, so the text hashes like "x-".
    EXPECT_EQ(MMD5HexOfText(u"x\u4e2d").ToUTF8(), MMD5Hex("x\x2d", 2).ToUTF8());
}

// Writes of 10 and 54 bytes complete block one at 64. The 86-byte write fills block two with 64
// bytes and leaves 22 waiting. Finish hands those 22 bytes over with 42 zero bytes to make 64. A
// second Finish finds nothing waiting and hands over no block.
TEST(MHashStream, BaseGathersBlocksAndFinishZeroFillsTheLastOne)
{
    BlockRecorder recorder(true);
    const std::string message = SampleBytes(150, 3);
    recorder.Write(message.data(), 10);
    recorder.Write(message.data() + 10, 54); // completes the first block
    recorder.Write(message.data() + 64, 86); // one whole block and 22 waiting bytes
    ASSERT_EQ(recorder.blocks.size(), 2u);
    EXPECT_EQ(recorder.blocks[0], message.substr(0, 64));
    EXPECT_EQ(recorder.blocks[1], message.substr(64, 64));
    recorder.Finish();
    ASSERT_EQ(recorder.blocks.size(), 3u);
    EXPECT_EQ(recorder.blocks[2], message.substr(128, 22) + std::string(42, '\0'));
    recorder.Finish();
    EXPECT_EQ(recorder.blocks.size(), 3u) << "nothing waits after Finish";
}

TEST(MHashStream, UninitialisedBaseAndTheReadSideFail)
{
    BlockRecorder recorder(false);
    std::string message;
    // Write on a base whose block buffer was never set up throws MErrorGeneral.
    EXPECT_EQ(CodeOf([&] { recorder.Write("x", 1); }, &message), MErrorGeneral);
    EXPECT_EQ(message, "Cryptographic hash stream has not been initialized.");

    MMD5Stream md5;
    char byte;
    // Hash streams only take writes: reading, position and size are not implemented.
    EXPECT_EQ(CodeOf([&] { md5.Read(&byte, 1); }), MErrorNotImplemented);
    EXPECT_EQ(CodeOf([&] { md5.GetPosition(); }), MErrorNotImplemented);
    EXPECT_EQ(CodeOf([&] { md5.GetSize(); }), MErrorNotImplemented);
    // A zero move relative to the current position needs no support and throws nothing.
    EXPECT_EQ(CodeOf([&] { md5.Seek(0, MSeekCurrent); }), -1) << "a zero move needs nothing";
    EXPECT_EQ(CodeOf([&] { md5.Seek(1, MSeekCurrent); }), MErrorNotImplemented);
}
