/*
 * Checks MMemoryStream: buffer growth, clamped seeking, reading and writing at the end, line
 * reading, copy-on-write sharing, capacity changes and the 2 GiB write limit. The ElevenBytes
 * fixture gives each of its tests a fresh 11-byte stream, and Contents reads a whole stream back
 * for comparison.
 */
#include "foundation/streams/MMemoryStream.h"
#include "foundation/core/MException.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using test::CodeOf;
using test::Contents;

// A stream over the eleven bytes "0123456789A".
class ElevenBytes : public testing::Test {
protected:
    // Built anew for each test, so no test sees another's writes or position.
    MMemoryStream stream {"0123456789A", 11};
};

} // namespace

TEST(MMemoryStream, GrowsToPowersOfTwo)
{
    MMemoryStream stream;
    // The first write sizes the buffer to exactly 10 bytes.
    stream.Write("0123456789", 10);
    EXPECT_EQ(stream.GetBuffer().GetSize(), 10);
    stream.Write("A", 1);
    // The 11th byte grows the buffer to the next power of two, 16, while the stream size stays 11.
    // Compact trims the buffer back to 11.
    EXPECT_EQ(stream.GetBuffer().GetSize(), 16);
    EXPECT_EQ(stream.GetSize(), 11);
    stream.Compact();
    EXPECT_EQ(stream.GetBuffer().GetSize(), 11);
    EXPECT_EQ(Contents(stream), "0123456789A");
}

TEST_F(ElevenBytes, SeeksAreClampedToTheData)
{
    struct Case {
        int64_t start, offset;
        int32_t origin;
        int64_t position;
    };
    // Positions are clamped to 0 through 11 without wrapping. For example, 4 + 3 gives 7, 4 - 100
    // gives 0, and 4 + INT64_MAX gives 11. 1 << 32 lands at 11 rather than 0, so the high bits are
    // not dropped.
    const Case cases[] = {
        {0, 100, MSeekBegin, 11},
        {0, -5, MSeekEnd, 6},
        {4, 3, MSeekCurrent, 7},
        {4, -100, MSeekCurrent, 0},
        {4, INT64_MAX, MSeekCurrent, 11},
        {4, INT64_MIN, MSeekEnd, 0},
        {0, int64_t(1) << 32, MSeekBegin, 11}, // all 64 bits count
        {0, (int64_t(1) << 32) + 3, MSeekBegin, 11},
        {0, 0, MSeekEnd, 11},
    };
    for (const Case& c : cases) {
        // Each case first sets its own start position.
        stream.Seek(c.start, MSeekBegin);
        stream.Seek(c.offset, c.origin);
        EXPECT_EQ(stream.GetPosition(), c.position) << c.offset << " from " << c.origin;
    }
    stream.Seek(4, MSeekBegin);
    // Origin 3 is not one of the three known origins. It is refused, and the position stays at 4.
    EXPECT_EQ(CodeOf([&] { stream.Seek(0, 3); }), MErrorInvalidArgument);
    EXPECT_EQ(stream.GetPosition(), 4);
}

TEST_F(ElevenBytes, ReadsStopAtTheEnd)
{
    char buffer[16] = {};
    stream.Seek(-3, MSeekEnd);
    EXPECT_FALSE(stream.IsEndOfStream());
    // -3 from the end is position 8, so a 16-byte read yields the last 3 bytes.
    EXPECT_EQ(stream.Read(buffer, 16), 3);
    EXPECT_EQ(std::string(buffer, 3), "89A");
    EXPECT_TRUE(stream.IsEndOfStream());
    EXPECT_EQ(stream.Read(buffer, 16), 0);
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    // Negative counts throw MErrorGeneral, Truncate is not implemented, and Flush does nothing.
    EXPECT_EQ(CodeOf([&] { stream.Read(buffer, -1); }), MErrorGeneral);
    EXPECT_EQ(CodeOf([&] { stream.Write(buffer, -1); }), MErrorGeneral);
    EXPECT_EQ(CodeOf([&] { stream.ReadLine(buffer, -1); }), MErrorGeneral);
    EXPECT_EQ(CodeOf([&] { stream.Truncate(); }), MErrorNotImplemented);
    EXPECT_EQ(CodeOf([&] { stream.Flush(); }), -1);
}

TEST_F(ElevenBytes, WritesOverwriteAndExtend)
{
    stream.Seek(8, MSeekBegin);
    // At position 8, the write replaces 8, 9 and A and appends one byte, so the size becomes 12.
    stream.Write("xyzw", 4);
    EXPECT_EQ(stream.GetSize(), 12);
    EXPECT_EQ(stream.GetPosition(), 12);
    stream.Seek(1, MSeekBegin);
    stream.Write("-", 1);
    EXPECT_EQ(stream.GetSize(), 12);
    EXPECT_EQ(Contents(stream), "0-234567xyzw");
    // After writing "-" at 1, the current data starts at position 2.
    EXPECT_EQ(*stream.GetCurrentData(), '2');
    stream.Write("", 0);
    EXPECT_EQ(stream.GetSize(), 12);
}

TEST(MMemoryStream, ReadLineSkipsCarriageReturns)
{
    // CR LF ends the first, empty line at position 2. A CR inside a line is dropped, so "ab\rc"
    // reads as "abc". The third call finds no data left, and LoadLine throws at that point.
    MMemoryStream stream("\r\nab\rc\n", 7);
    char buffer[8];
    EXPECT_EQ(stream.ReadLine(buffer, 8), MStreamLineComplete);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(stream.ReadLine(buffer, 8), MStreamLineComplete);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(stream.ReadLine(buffer, 8), MStreamLineEndOfData);
    EXPECT_THROW(stream.LoadLine(), MException);
}

TEST(MMemoryStream, SharedBuffersAreCopiedOnWrite)
{
    MMemoryStream first("abc", 3);
    MMemoryStream second;
    // second and third start on first's buffer. Each write goes to a private copy: second
    // overwrites 'a' and third appends 'Y', while first keeps "abc".
    second.ShareFrom(first);
    MMemoryStream third(first.GetBuffer());
    second.Write("X", 1);
    third.Seek(0, MSeekEnd);
    third.Write("Y", 1);
    EXPECT_EQ(Contents(first), "abc");
    EXPECT_EQ(Contents(second), "Xbc");
    EXPECT_EQ(Contents(third), "abcY");

    // Memory shown from elsewhere (here a literal) is never written to.
    const MString literal("xyz");
    // The buffer is shown over the literal's bytes, and the write lands in a copy.
    MMemoryStream shown(literal.ToCHARBuffer(false));
    shown.Write("Q", 1);
    EXPECT_EQ(Contents(shown), "Qyz");
    EXPECT_EQ(literal.ToUTF8(), "xyz");
}

TEST(MMemoryStream, CapacityClipsSizeAndPosition)
{
    MMemoryStream stream("0123456789", 10);
    stream.Seek(0, MSeekEnd);
    // Shrinking from size 10 with the position at 10 clips both to 4, but the 10-byte buffer is
    // kept.
    stream.SetCapacity(4);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_EQ(stream.GetBuffer().GetSize(), 10) << "a buffer holding bytes never shrinks";
    stream.SetCapacity(20);
    // Growing to 20 allocates the next power of two, 32, and leaves the size at 4.
    EXPECT_EQ(stream.GetBuffer().GetSize(), 32);
    EXPECT_EQ(stream.GetSize(), 4);
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetBuffer().GetSize(), 0);

    MMemoryStream sized(5);
    EXPECT_EQ(sized.GetSize(), 5);
    // A stream built with a size holds that many zero bytes.
    EXPECT_EQ(std::memcmp(sized.GetData(), "\0\0\0\0\0", 5), 0);
}

TEST(MMemoryStream, WritesBeyondTwoGigabytesThrowInsteadOfWrapping)
{
    // A buffer that claims almost 2 GiB over one real byte: the check must
    // refuse before any byte is touched.
    static char byte;
    MCHARBuffer huge;
    huge.Attach(&byte, INT32_MAX - 4);
    MMemoryStream stream(huge);
    stream.Seek(0, MSeekEnd);
    EXPECT_EQ(stream.GetPosition(), INT32_MAX - 4);
    // INT32_MAX - 4 + 10 would pass INT32_MAX by 6, so the write throws MErrorStream and the size
    // and position stay unchanged.
    EXPECT_EQ(CodeOf([&] { stream.Write("0123456789", 10); }), MErrorStream);
    EXPECT_EQ(stream.GetSize(), INT32_MAX - 4);
    EXPECT_EQ(stream.GetPosition(), INT32_MAX - 4);
}
