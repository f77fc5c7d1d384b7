/*
 * Checks the bzip2 decompressing stream against data made by the external bzip2 command. Each test
 * compresses SampleBytes with the tool, wraps the result in an MMemoryStream and reads it through
 * an MBZIPStream layered over that source. The tests cover round trips over several sizes and
 * block sizes, when end of stream is reported, forward-only seeking, the error codes for short and
 * damaged input, and the refusal to compress. BZip2 and MakeBZip adapt the stream to the shared
 * checks in CompressedInputChecks.
 */
#include "foundation/streams/MBZIPStream.h"

#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/streams/CompressedInputChecks.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/SampleData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using test::CodeOf;
using test::SampleBytes;

// Pipes the data through "bzip2 -c" plus any options. If the tool fails, a non-fatal failure is
// recorded and an empty string comes back, so the test goes on and fails later on content.
std::string BZip2(const std::string& data, const std::string& options = "")
{
    const auto compressed = test::RunTool("bzip2 -c " + options, data);
    EXPECT_TRUE(compressed) << "the bzip2 command failed";
    return compressed.value_or("");
}

// The factory shape the shared checks take: they supply the inner stream, and this wraps it in a
// new MBZIPStream.
std::unique_ptr<MStream> MakeBZip(MStream* inner) { return std::make_unique<MBZIPStream>(inner); }

} // namespace

TEST(MBZIPStream, DecompressesWhatTheBzip2CommandMade)
{
    // The original size, the extra bzip2 options and the byte count asked of each Read. "-1"
    // selects 100 kB blocks. 5 << 20 is 5,242,880 bytes, which spans more than five default 900 kB
    // blocks.
    const struct {
        size_t size;
        const char* options;
        size_t readSize;
    } cases[] = {
        {0, "", 100},           {1, "", 1},          {5000, "-1", 1},
        {100000, "", 4096},     {100000, "-1", 777}, {5 << 20, "", 1 << 20}, // several blocks of 900 kB
        {3 << 20, "-1", 65536}, // many blocks of 100 kB
    };
    for (const auto& c : cases) {
        // Seeding with the size gives each case different bytes.
        const std::string data = SampleBytes(c.size, uint32_t(c.size));
        const std::string compressed = BZip2(data, c.options);
        MMemoryStream source(compressed.data(), int32_t(compressed.size()));
        MBZIPStream bzip(&source);
        EXPECT_TRUE(test::ReadToEnd(bzip, c.readSize) == data) << c.size << " bytes, bzip2 " << c.options;
        // The position counts decompressed bytes, not compressed ones.
        EXPECT_EQ(bzip.GetPosition(), int64_t(c.size));
        EXPECT_TRUE(bzip.IsEndOfStream());
    }
}

TEST(MBZIPStream, EndOfStreamOnlyAfterAReadThatReachedTheEndMarker)
{
    const std::string data = SampleBytes(20000, 2);
    const std::string compressed = BZip2(data);
    MMemoryStream source(compressed.data(), int32_t(compressed.size()));
    MBZIPStream bzip(&source);
    std::string buffer(data.size(), '\0');
    // One byte short of everything, so the end marker has not been reached yet.
    ASSERT_EQ(bzip.Read(buffer.data(), int32_t(data.size()) - 1), int32_t(data.size()) - 1);
    EXPECT_FALSE(bzip.IsEndOfStream());
    // Asking for 100 bytes yields 1, and only this read sets the end flag.
    ASSERT_EQ(bzip.Read(&buffer.back(), 100), 1) << "the short count at the end";
    EXPECT_TRUE(buffer == data);
    EXPECT_TRUE(bzip.IsEndOfStream());
    EXPECT_EQ(bzip.Read(buffer.data(), 100), 0) << "nothing after the end, and no error";
}

TEST(MBZIPStream, PositionCountsDecompressedBytesAndSeeksForwardOnly)
{
    const std::string data = SampleBytes(20000, 4);
    const std::string compressed = BZip2(data);
    MMemoryStream source(compressed.data(), int32_t(compressed.size()));
    MBZIPStream bzip(&source);
    std::string buffer(10000, '\0');
    ASSERT_EQ(bzip.Read(buffer.data(), 10000), 10000);
    EXPECT_EQ(bzip.GetPosition(), 10000);
    // A target behind the current position is refused. The forward seek below is accepted, and the
    // next read gives the byte at the target.
    EXPECT_EQ(CodeOf([&] { bzip.Seek(5000, MSeekBegin); }), MErrorNotImplemented) << "backward";
    bzip.Seek(12000, MSeekBegin);
    char next;
    ASSERT_EQ(bzip.Read(&next, 1), 1);
    EXPECT_EQ(next, data[12000]);
}

// Input that stops early fails with MErrorGeneral, while bytes that are present but wrong fail
// with MErrorStream.
TEST(MBZIPStream, TruncatedAndCorruptInputFailWithTheirCodes)
{
    const std::string data = SampleBytes(30000, 6);
    const std::string good = BZip2(data);
    std::string badMagic = good;
    // A bzip2 header is "BZh" and a block-size digit. Byte 0 breaks the magic, and byte 3 replaces
    // the digit with a non-digit.
    badMagic[0] = 'C';
    std::string badBlockSize = good;
    badBlockSize[3] = 'x';
    std::string badCrc = good;
    // After the 4-byte header and the 6-byte block magic, bytes 10 to 13 hold the first block's
    // CRC.
    badCrc[10] ^= 0x10; // inside the first block's checksum
    test::ExpectInvalidContent(MakeBZip,
                               {
                                   {"nothing at all", "", MErrorGeneral},
                                   {"header only", good.substr(0, 4), MErrorGeneral},
                                   {"cut in the middle", good.substr(0, good.size() / 2), MErrorGeneral},
                                   {"end marker cut off", good.substr(0, good.size() - 6), MErrorGeneral},
                                   {"not bzip2 data", std::string(100, 'x'), MErrorStream},
                                   {"wrong magic", badMagic, MErrorStream},
                                   {"wrong block size", badBlockSize, MErrorStream},
                                   {"wrong block checksum", badCrc, MErrorStream},
                               });
}

TEST(MBZIPStream, EveryFlippedBitFailsCleanlyOrGivesTheOriginal)
{
    const std::string data = SampleBytes(300, 8);
    // A small input compressed with "-1" keeps the number of bit flips, and so of runs, small.
    test::ExpectEveryFlippedBitFailsCleanly(MakeBZip, BZip2(data, "-1"), data);
}

// Writing and terminating both throw MErrorStream with the same message, and nothing reaches the
// inner stream. Close does not throw, and after it no inner stream is reported.
TEST(MBZIPStream, NeverCompresses)
{
    MMemoryStream inner;
    MBZIPStream bzip(&inner);
    std::string message;
    EXPECT_EQ(CodeOf([&] { bzip.Write("abc", 3); }, &message), MErrorStream);
    EXPECT_EQ(message, "Data could not be compressed.");
    EXPECT_EQ(CodeOf([&] { bzip.Terminate(); }, &message), MErrorStream);
    EXPECT_EQ(message, "Data could not be compressed.");
    EXPECT_EQ(inner.GetSize(), 0) << "nothing reached the inner stream";
    EXPECT_EQ(CodeOf([&] { bzip.Close(); }), -1);
    EXPECT_EQ(bzip.GetSubStream(), nullptr);
}
