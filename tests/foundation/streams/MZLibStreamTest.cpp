/*
 * Checks MZLibStream in both directions: one built with true over a memory stream deflates what it
 * is written, one built with false inflates from one. Compress and Decompress drive the two
 * directions in chosen chunk sizes. Python's zlib, run as an external tool, checks the output in
 * both directions. Further tests pin down exact-length reads, forward-only seeking, the error
 * codes for truncated versus corrupt input, and the order Write, Terminate, Close that a writer
 * needs before its output is complete.
 */
#include "foundation/streams/MZLibStream.h"

#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/streams/CompressedInputChecks.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using test::CodeOf;
using test::Contents;
using test::SampleBytes;

// Compresses data, handing it to the stream in writes of writeSize bytes.
std::string Compress(const std::string& data, size_t writeSize)
{
    MMemoryStream target;
    MZLibStream zlib(&target, true);
    // Each write takes writeSize bytes except the last, which takes the remainder: 10 bytes in
    // writes of 4 go as 4, 4, 2. With empty data the loop never runs and only Terminate produces
    // output.
    for (size_t at = 0; at < data.size(); at += writeSize)
        zlib.Write(data.data() + at, int32_t(std::min(writeSize, data.size() - at)));
    // The writer's position counts uncompressed bytes taken in, not bytes sent to target.
    EXPECT_EQ(zlib.GetPosition(), int64_t(data.size()));
    // Terminate must come before Close, because Close on an unterminated writer throws
    // MErrorStream.
    zlib.Terminate();
    zlib.Close();
    return Contents(target);
}

// Reads exactly size bytes in reads of readSize bytes, as callers that know
// the uncompressed size do.
std::string Decompress(const std::string& compressed, size_t size, size_t readSize)
{
    MMemoryStream source(compressed.data(), int32_t(compressed.size()));
    MZLibStream zlib(&source, false);
    std::string data(size, '\0');
    // Every read is expected to return exactly what it asked for. A zero or negative count ends
    // the loop so a failing stream cannot keep it spinning; the unread tail stays zero and the
    // caller's comparison catches it.
    for (size_t at = 0; at < size;) {
        const int32_t want = int32_t(std::min(readSize, size - at));
        const int32_t got = zlib.Read(data.data() + at, want);
        EXPECT_EQ(got, want) << "at " << at;
        if (got <= 0)
            break;
        at += size_t(got);
    }
    return data;
}

// Reader factory for the shared invalid-input checks; false selects the decompressing direction,
// as in Decompress.
std::unique_ptr<MStream> MakeReader(MStream* inner) { return std::make_unique<MZLibStream>(inner, false); }

// Script that inflates stdin in one call, giving a decoder independent of MZLibStream.
const char* const PythonInflate = "import sys, zlib\n"
                                  "sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\n";

// Python deflating at a level, fed in pieces of the given size.
std::string PythonDeflate(int level, size_t piece)
{
    // The script feeds compressobj slices of piece bytes, then joins the outputs with the final
    // flush. For example, 100000 bytes in pieces of 777 make 129 compress calls, the last of 544
    // bytes.
    return "import sys, zlib\n"
           "d = sys.stdin.buffer.read()\n"
           "c = zlib.compressobj("
        + std::to_string(level)
        + ")\n"
          "parts = [c.compress(d[i:i + "
        + std::to_string(piece) + "]) for i in range(0, len(d), " + std::to_string(piece)
        + ")]\n"
          "sys.stdout.buffer.write(b''.join(parts) + c.flush())\n";
}

} // namespace

TEST(MZLibStream, OutputInflatesWithPythonsZlib)
{
    // Sizes sit just below, at and above 4096 and just above 65536, written whole or in small
    // writes; size 0 checks that empty input still round-trips.
    const struct {
        size_t size;
        size_t writeSize;
    } cases[] = {
        {0, 1}, {1, 1}, {4095, 4095}, {4096, 4096}, {4097, 4097}, {4097, 1}, {65539, 1000}, {300000, 300000},
    };
    for (const auto& c : cases) {
        // The size doubles as the seed, so each case has its own bytes.
        const std::string data = SampleBytes(c.size, uint32_t(c.size));
        const std::string compressed = Compress(data, c.writeSize);
        const auto inflated = test::RunPython(PythonInflate, compressed);
        ASSERT_TRUE(inflated) << "python3 could not inflate " << c.size << " bytes";
        EXPECT_TRUE(*inflated == data) << c.size << " bytes written " << c.writeSize << " at a time";
        // The same output must also read back through MZLibStream itself, in reads of 4096 bytes.
        EXPECT_TRUE(Decompress(compressed, c.size, 4096) == data) << c.size;
    }
}

TEST(MZLibStream, NothingCompressedIsTheEightByteEmptyStream)
{
    // Header for level 9, an empty final block, the Adler-32 of nothing.
    EXPECT_EQ(Compress("", 1), std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8));
}

TEST(MZLibStream, ManySmallWritesGiveTheSameDataAsOneLargeWrite)
{
    const std::string data = SampleBytes(50000, 7);
    const std::string once = Compress(data, data.size());
    // One compressed form comes from many small writes and is read back in large reads; the other
    // comes from one write and is read back in small reads. This checks chunking on both sides.
    for (size_t writeSize : {size_t(1), size_t(3), size_t(4096), size_t(4097)}) {
        const std::string pieces = Compress(data, writeSize);
        EXPECT_TRUE(Decompress(pieces, data.size(), 65536) == data) << writeSize;
        EXPECT_TRUE(Decompress(once, data.size(), writeSize) == data) << writeSize;
    }
}

TEST(MZLibStream, InflatesWhatPythonDeflated)
{
    const std::string data = SampleBytes(100000, 3);
    // Levels 1 and 9, with whole input or 777-byte pieces, give Python output of different
    // layouts, each read back in reads from 1 byte up to all 100000.
    for (int level : {1, 9}) {
        for (size_t piece : {data.size(), size_t(777)}) {
            const auto compressed = test::RunPython(PythonDeflate(level, piece), data);
            ASSERT_TRUE(compressed) << "python3 could not deflate";
            for (size_t readSize : {size_t(1), size_t(1000), size_t(4096), data.size()})
                EXPECT_TRUE(Decompress(*compressed, data.size(), readSize) == data)
                    << "level " << level << ", pieces of " << piece << ", reads of " << readSize;
        }
    }
}

TEST(MZLibStream, ExactReadThenShortCountThenThrowOnceTheInnerStreamIsExhausted)
{
    const std::string data = SampleBytes(10000, 5);
    const std::string compressed = Compress(data, data.size());
    MMemoryStream source(compressed.data(), int32_t(compressed.size()));
    MZLibStream zlib(&source, false);
    std::string head(9990, '\0');
    // The data is 10000 bytes, so after 9990 a request for 100 returns only the remaining 10
    // instead of throwing.
    ASSERT_EQ(zlib.Read(head.data(), 9990), 9990);
    char tail[100];
    ASSERT_EQ(zlib.Read(tail, 100), 10) << "the short count at the end of the data";
    EXPECT_EQ(head + std::string(tail, 10), data);
    std::string message;
    // Only a read past the end throws, with MErrorGeneral and this message, and a zero-byte read
    // still returns 0 afterwards.
    EXPECT_EQ(CodeOf([&] { zlib.Read(tail, 100); }, &message), MErrorGeneral);
    EXPECT_EQ(message, "Source compressed stream has invalid content.");
    EXPECT_EQ(zlib.Read(tail, 0), 0);
}

TEST(MZLibStream, PositionCountsUncompressedBytesAndSeeksForwardOnly)
{
    const std::string data = SampleBytes(20000, 9);
    const std::string compressed = Compress(data, data.size());
    MMemoryStream source(compressed.data(), int32_t(compressed.size()));
    MZLibStream zlib(&source, false);
    std::string buffer(10000, '\0');
    ASSERT_EQ(zlib.Read(buffer.data(), 10000), 10000);
    EXPECT_EQ(zlib.GetPosition(), 10000);
    EXPECT_EQ(CodeOf([&] { zlib.Seek(5000, MSeekBegin); }), MErrorNotImplemented) << "backward";
    // A forward seek sets the position to 12000, and the next read returns data[12000].
    zlib.Seek(12000, MSeekBegin);
    EXPECT_EQ(zlib.GetPosition(), 12000);
    char next;
    ASSERT_EQ(zlib.Read(&next, 1), 1);
    EXPECT_EQ(next, data[12000]);
    // Reading that byte left the position at 12001, so skipping 99 from the current position lands
    // on 12100.
    zlib.Seek(99, MSeekCurrent);
    ASSERT_EQ(zlib.Read(&next, 1), 1);
    EXPECT_EQ(next, data[12100]);
}

TEST(MZLibStream, TruncatedAndCorruptInputFailWithTheirCodes)
{
    const std::string data = SampleBytes(30000, 11);
    const std::string good = Compress(data, data.size());
    std::string badChecksum = good;
    // Flipping a bit of the last byte alters the Adler-32 trailer that zlib data ends with,
    // leaving the compressed blocks as they were.
    badChecksum.back() ^= 1;
    std::string badBlock = good;
    badBlock[2] = char(0xFF); // a block of the reserved type
    // Inputs that end too early, from empty to missing only the four trailer bytes, expect
    // MErrorGeneral; inputs that are complete but wrong expect MErrorStream.
    test::ExpectInvalidContent(
        MakeReader,
        {
            {"nothing at all", "", MErrorGeneral},
            {"header only", good.substr(0, 2), MErrorGeneral},
            {"cut in the middle", good.substr(0, good.size() / 2), MErrorGeneral},
            {"checksum cut off", good.substr(0, good.size() - 4), MErrorGeneral},
            {"not zlib data", std::string(100, 'x'), MErrorStream},
            {"wrong checksum", badChecksum, MErrorStream},
            {"reserved block type", badBlock, MErrorStream},
            {"preset dictionary asked for", std::string("\x78\xBB\x00\x00\x00\x01\x03\x00", 8), MErrorStream},
        });
}

TEST(MZLibStream, EveryFlippedBitFailsCleanlyOrGivesTheOriginal)
{
    const std::string data = SampleBytes(600, 13);
    // Each single-bit variant of the 600-byte input's compressed form must either throw or still
    // yield the original data.
    test::ExpectEveryFlippedBitFailsCleanly(MakeReader, Compress(data, data.size()), data);
}

TEST(MZLibStream, CloseOfAnUnterminatedWriterThrowsAndDestructionDoesNot)
{
    MMemoryStream target;
    {
        MZLibStream zlib(&target, true);
        const std::string data = SampleBytes(20000, 17);
        zlib.Write(data.data(), int32_t(data.size()));
        std::string message;
        // Without Terminate, Close refuses with MErrorStream and this message, yet the destructor
        // at the closing brace must not throw.
        EXPECT_EQ(CodeOf([&] { zlib.Close(); }, &message), MErrorStream);
        EXPECT_EQ(message, "ZLIB stream has not been terminated.");
        // Leaving the scope destroys it unterminated: no throw, nothing leaked.
    }
    // What reached target before destruction lacks its ending, so reading it fails as truncated
    // input does, with MErrorGeneral.
    const std::string unterminated = Contents(target);
    MMemoryStream source(unterminated.data(), int32_t(unterminated.size()));
    MZLibStream reader(&source, false);
    std::string buffer(20000, '\0');
    EXPECT_EQ(CodeOf([&] { reader.Read(buffer.data(), int32_t(buffer.size())); }), MErrorGeneral)
        << "read like a truncated stream";
}

TEST(MZLibStream, TerminateThenCloseForgetsTheInnerStream)
{
    MMemoryStream target;
    MZLibStream zlib(&target, true);
    zlib.Write("abc", 3);
    zlib.Terminate();
    // After Terminate the inner stream stays attached; only Close detaches it, and the bytes
    // already in target still decompress to "abc".
    EXPECT_EQ(zlib.GetSubStream(), &target) << "attached until Close";
    zlib.Close();
    EXPECT_EQ(zlib.GetSubStream(), nullptr);
    EXPECT_EQ(Decompress(Contents(target), 3, 3), "abc");
}

TEST(MZLibStream, EachDirectionRefusesTheOtherAndAnUnattachedStreamDoesNothing)
{
    MMemoryStream inner;
    MZLibStream writer(&inner, true);
    char byte = 0;
    // A writer refuses Read outright, and after Terminate refuses Write as well.
    EXPECT_EQ(CodeOf([&] { writer.Read(&byte, 1); }), MErrorNotImplemented);
    writer.Terminate();
    EXPECT_EQ(CodeOf([&] { writer.Write(&byte, 1); }), MErrorNotImplemented) << "after Terminate";

    const std::string compressed = Compress("x", 1);
    MMemoryStream source(compressed.data(), int32_t(compressed.size()));
    MZLibStream reader(&source, false);
    EXPECT_EQ(CodeOf([&] { reader.Write(&byte, 1); }), MErrorNotImplemented);
    // CodeOf gives -1 when nothing is thrown, so a reader's Close succeeds, and reads after it are
    // refused.
    EXPECT_EQ(CodeOf([&] { reader.Close(); }), -1);
    EXPECT_EQ(CodeOf([&] { reader.Read(&byte, 1); }), MErrorNotImplemented) << "after Close";

    // A default-built stream has no inner stream, reports end of stream, and closes without
    // throwing.
    MZLibStream unattached;
    EXPECT_EQ(unattached.GetSubStream(), nullptr);
    EXPECT_TRUE(unattached.IsEndOfStream());
    EXPECT_EQ(CodeOf([&] { unattached.Close(); }), -1);
}
