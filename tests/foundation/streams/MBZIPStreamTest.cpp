#include "foundation/streams/MBZIPStream.h"

#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/SampleData.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using test::CodeOf;
using test::SampleBytes;

std::string BZip2(const std::string& data, const std::string& options = "")
{
    const auto compressed = test::RunTool("bzip2 -c " + options, data);
    EXPECT_TRUE(compressed) << "the bzip2 command failed";
    return compressed.value_or("");
}

// Reads until a read comes back short, in reads of readSize bytes.
std::string ReadToEnd(MBZIPStream& stream, size_t readSize)
{
    std::string out;
    std::string chunk(readSize, '\0');
    for (;;) {
        const int32_t got = stream.Read(chunk.data(), int32_t(readSize));
        out.append(chunk, 0, size_t(got));
        if (got < int32_t(readSize))
            return out;
    }
}

} // namespace

TEST(MBZIPStream, DecompressesWhatTheBzip2CommandMade)
{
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
        const std::string data = SampleBytes(c.size, uint32_t(c.size));
        const std::string compressed = BZip2(data, c.options);
        MMemoryStream source(compressed.data(), int32_t(compressed.size()));
        MBZIPStream bzip(&source);
        EXPECT_TRUE(ReadToEnd(bzip, c.readSize) == data) << c.size << " bytes, bzip2 " << c.options;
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
    ASSERT_EQ(bzip.Read(buffer.data(), int32_t(data.size()) - 1), int32_t(data.size()) - 1);
    EXPECT_FALSE(bzip.IsEndOfStream());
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
    EXPECT_EQ(CodeOf([&] { bzip.Seek(5000, MSeekBegin); }), MErrorNotImplemented) << "backward";
    bzip.Seek(12000, MSeekBegin);
    char next;
    ASSERT_EQ(bzip.Read(&next, 1), 1);
    EXPECT_EQ(next, data[12000]);
}

TEST(MBZIPStream, TruncatedAndCorruptInputFailWithTheirCodes)
{
    const std::string data = SampleBytes(30000, 6);
    const std::string good = BZip2(data);
    std::string badMagic = good;
    badMagic[0] = 'C';
    std::string badBlockSize = good;
    badBlockSize[3] = 'x';
    std::string badCrc = good;
    badCrc[10] ^= 0x10; // inside the first block's checksum
    const struct {
        const char* name;
        std::string input;
        int64_t code;
    } cases[] = {
        {"nothing at all", "", MErrorGeneral},
        {"header only", good.substr(0, 4), MErrorGeneral},
        {"cut in the middle", good.substr(0, good.size() / 2), MErrorGeneral},
        {"end marker cut off", good.substr(0, good.size() - 6), MErrorGeneral},
        {"not bzip2 data", std::string(100, 'x'), MErrorStream},
        {"wrong magic", badMagic, MErrorStream},
        {"wrong block size", badBlockSize, MErrorStream},
        {"wrong block checksum", badCrc, MErrorStream},
    };
    for (const auto& c : cases) {
        test::Watchdog watchdog(c.name, std::chrono::seconds(30));
        MMemoryStream source(c.input.data(), int32_t(c.input.size()));
        MBZIPStream bzip(&source);
        std::string message;
        EXPECT_EQ(CodeOf([&] { ReadToEnd(bzip, data.size() + 1); }, &message), c.code) << c.name;
        EXPECT_EQ(message, "Source compressed stream has invalid content.") << c.name;
    }
}

TEST(MBZIPStream, EveryFlippedBitFailsCleanlyOrGivesTheOriginal)
{
    test::Watchdog watchdog("bit flips of a bzip2 stream");
    const std::string data = SampleBytes(300, 8);
    const std::string good = BZip2(data, "-1");
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string flipped = good;
        flipped[bit / 8] ^= char(1 << (bit % 8));
        MMemoryStream source(flipped.data(), int32_t(flipped.size()));
        MBZIPStream bzip(&source);
        std::string out;
        const int64_t code = CodeOf([&] { out = ReadToEnd(bzip, 1024); });
        if (code == -1)
            EXPECT_TRUE(out == data) << "bit " << bit << " gave other data without an error";
        else
            EXPECT_TRUE(code == MErrorGeneral || code == MErrorStream) << "bit " << bit << ": code " << code;
    }
}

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
